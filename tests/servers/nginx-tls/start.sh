#!/usr/bin/env bash
# Starts nginx with TLS on three loopback ports, each with a certificate that a certificate
# authority made here and now signed: "good" names localhost and 127.0.0.1, "wronghost"
# names another host, "expired" expired yesterday. Nothing of it is kept in the source
# tree: the authority, keys and certificates live in STATE only. Writes STATE/port.good,
# STATE/port.wronghost, STATE/port.expired, STATE/ca (the authority's PEM file) and
# STATE/root (the served folder). Usage: start.sh STATE_DIR
set -euo pipefail
state=$1
mkdir -p "$state/www" "$state/tmp" "$state/pki"
chmod a+rx "$state" "$state/www"
"$(dirname "$0")/stop.sh" "$state" || true

[ -f "$state/www/big32.bin" ] || head -c $((32 * 1024 * 1024)) /dev/urandom > "$state/www/big32.bin"
printf 'hello over tls\n' > "$state/www/hello.txt"

pki=$state/pki
rm -f "$pki"/*
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1" 2>/dev/null; }
key "$pki/ca.key"
openssl req -x509 -new -key "$pki/ca.key" -out "$pki/ca.pem" -days 2 -subj "/CN=VORNA Test CA" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
# leaf NAME SUBJECT_ALT_NAMES DAYS (a negative number of days makes a certificate that has expired)
leaf() {
    key "$pki/$1.key"
    openssl req -new -key "$pki/$1.key" -out "$pki/$1.csr" -subj "/CN=$1"
    printf 'subjectAltName=%s\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' "$2" > "$pki/$1.ext"
    openssl x509 -req -in "$pki/$1.csr" -CA "$pki/ca.pem" -CAkey "$pki/ca.key" -CAcreateserial \
        -out "$pki/$1.crt" -days "$3" -extfile "$pki/$1.ext" 2>/dev/null
}
leaf good "DNS:localhost,IP:127.0.0.1" 2
leaf wronghost "DNS:wrong-host.invalid" 2
leaf expired "DNS:localhost,IP:127.0.0.1" -1

free_port() { /usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])'; }
declare -A ports
servers=""
for name in good wronghost expired; do
    ports[$name]=$(free_port)
    servers+="
    server {
        listen 127.0.0.1:${ports[$name]} ssl;
        ssl_certificate $pki/$name.crt;
        ssl_certificate_key $pki/$name.key;
        root $state/www;
    }"
done
cat > "$state/nginx.conf" <<CONF
worker_processes 1;
daemon off;
error_log $state/error.log;
pid $state/nginx.pid;
events { worker_connections 64; }
http {
    access_log off;
    default_type application/octet-stream;
    client_body_temp_path $state/tmp;
    proxy_temp_path $state/tmp;
    fastcgi_temp_path $state/tmp;
    uwsgi_temp_path $state/tmp;
    scgi_temp_path $state/tmp;
$servers
}
CONF
setsid /usr/sbin/nginx -c "$state/nginx.conf" -p "$state" </dev/null >"$state/nginx.out" 2>&1 &
echo $! > "$state/launcher.pid"
for _ in $(seq 100); do
    up=1
    for name in good wronghost expired; do
        (exec 3<>"/dev/tcp/127.0.0.1/${ports[$name]}") 2>/dev/null || up=0
    done
    if [ $up = 1 ]; then
        for name in good wronghost expired; do echo "${ports[$name]}" > "$state/port.$name"; done
        echo "$pki/ca.pem" > "$state/ca"
        echo "$state/www" > "$state/root"
        echo "nginx with TLS listening on 127.0.0.1: good ${ports[good]}, wronghost ${ports[wronghost]}, expired ${ports[expired]}"
        exit 0
    fi
    sleep 0.1
done
echo "nginx did not start; see $state/error.log" >&2
cat "$state/error.log" >&2 || true
exit 1
