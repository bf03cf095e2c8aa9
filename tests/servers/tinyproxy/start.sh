#!/usr/bin/env bash
# Starts tinyproxy on a free loopback port as a plain process with its own configuration,
# asking every client for a Basic login. Writes the port, the user and the password to
# STATE/port, STATE/user and STATE/password. Usage: start.sh STATE_DIR
set -euo pipefail
state=$1
mkdir -p "$state"
"$(dirname "$0")/stop.sh" "$state" || true
user=vorna-proxy
password='pr0xy-secret'
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
cat > "$state/tinyproxy.conf" <<CONF
Port $port
Listen 127.0.0.1
Timeout 60
LogFile "$state/tinyproxy.log"
LogLevel Info
MaxClients 32
Allow 127.0.0.1
BasicAuth $user $password
DisableViaHeader Yes
CONF
# Started as root, tinyproxy runs as nobody, who must read its configuration and write its log.
chmod a+rx "$state"
chmod a+r "$state/tinyproxy.conf"
touch "$state/tinyproxy.log"
chmod a+rw "$state/tinyproxy.log"
setsid /usr/bin/tinyproxy -d -c "$state/tinyproxy.conf" </dev/null >"$state/tinyproxy.out" 2>&1 &
echo $! > "$state/tinyproxy.pid"
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "$port" > "$state/port"
        echo "$user" > "$state/user"
        echo "$password" > "$state/password"
        echo "tinyproxy listening on 127.0.0.1:$port"
        exit 0
    fi
    sleep 0.1
done
echo "tinyproxy did not start; see $state/tinyproxy.out" >&2
cat "$state/tinyproxy.out" >&2 || true
exit 1
