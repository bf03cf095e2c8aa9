#!/usr/bin/env bash
# Starts nginx on a free loopback port as a plain process with its own configuration,
# serving test files with byte ranges. Writes the port to STATE/port and the served
# folder's path to STATE/root. Usage: start.sh STATE_DIR
set -euo pipefail
state=$1
mkdir -p "$state/www" "$state/tmp"
# nginx workers run as an unprivileged user when started by root: they must read the files.
chmod a+rx "$state" "$state/www"
"$(dirname "$0")/stop.sh" "$state" || true

# Test files: a 100 MiB file for whole transfers and a small page.
[ -f "$state/www/big100.bin" ] || head -c $((100 * 1024 * 1024)) /dev/urandom > "$state/www/big100.bin"
printf 'hello from nginx\n' > "$state/www/hello.txt"

# The login of /private/: a password with characters a URL must encode.
password='p@ss:w0rd/%'
printf '%s\n' "$password" > "$state/password"
printf 'vorna:%s\n' "$(openssl passwd -apr1 "$password")" > "$state/htpasswd"
chmod a+r "$state/htpasswd"

port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$state/nginx.conf" <<CONF
worker_processes 1;
daemon off;
error_log $state/error.log;
pid $state/nginx.pid;
events { worker_connections 64; }
http {
    access_log off;
    sendfile on;
    default_type application/octet-stream;
    map \$http_range \$oneslow_rate {
        "~^bytes=3145728-" 100k;
        default 1m;
    }
    client_body_temp_path $state/tmp;
    proxy_temp_path $state/tmp;
    fastcgi_temp_path $state/tmp;
    uwsgi_temp_path $state/tmp;
    scgi_temp_path $state/tmp;
    server {
        listen 127.0.0.1:$port;
        root $state/www;
        # The same small page under names the server gives it, in the forms servers write.
        location /named/plain/ {
            alias $state/www/;
            add_header Content-Disposition 'attachment; filename=plain-name.txt';
        }
        location /named/quoted/ {
            alias $state/www/;
            add_header Content-Disposition 'attachment; filename="quoted; name.txt"';
        }
        location /named/utf8/ {
            alias $state/www/;
            add_header Content-Disposition "attachment; filename=\"fallback.txt\"; filename*=UTF-8''%E2%82%AC%20rates.txt";
        }
        location /named/path/ {
            alias $state/www/;
            add_header Content-Disposition 'attachment; filename="/etc/cron.d/evil.txt"';
        }
        location /named/dotdot/ {
            alias $state/www/;
            add_header Content-Disposition 'attachment; filename=".."';
        }
        location /named/hidden/ {
            alias $state/www/;
            add_header Content-Disposition 'attachment; filename="../.bashrc"';
        }
        # Behind a Basic login (user "vorna", password in STATE/password).
        location /private/ {
            alias $state/www/;
            auth_basic "VORNA test";
            auth_basic_user_file $state/htpasswd;
        }
        # The pace of a download a user watches, for the window's benchmark.
        location /slow/ {
            alias $state/www/;
            limit_rate 3m;
        }
        # Each connection capped at 1 MiB/s, as many servers cap one; under /oneslow/ the
        # connection that asks for the second eighth of a 24 MiB file gets a tenth of that.
        location /capped/ {
            alias $state/www/;
            limit_rate 1m;
        }
        location /oneslow/ {
            alias $state/www/;
            limit_rate \$oneslow_rate;
        }
    }
}
CONF
setsid /usr/sbin/nginx -c "$state/nginx.conf" -p "$state" </dev/null >"$state/nginx.out" 2>&1 &
echo $! > "$state/launcher.pid"
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "$port" > "$state/port"
        echo "$state/www" > "$state/root"
        echo "nginx listening on 127.0.0.1:$port"
        exit 0
    fi
    sleep 0.1
done
echo "nginx did not start; see $state/error.log" >&2
cat "$state/error.log" >&2 || true
exit 1
