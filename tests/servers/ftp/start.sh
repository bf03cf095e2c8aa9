#!/usr/bin/env bash
# Starts a real FTP server (pyftpdlib from Debian) on a free loopback port, serving a
# folder with a 100 MiB file and accepting uploads. Writes port, root, user and password
# into STATE. Usage: start.sh STATE_DIR
set -euo pipefail
state=$1
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$state/root/pub" "$state/root/upload"
"$here/stop.sh" "$state" || true

[ -f "$state/root/pub/big100.bin" ] || head -c $((100 * 1024 * 1024)) /dev/urandom > "$state/root/pub/big100.bin"
printf 'hello from ftp\r\n' > "$state/root/pub/hello.txt"
[ -f "$state/root/pub/small.bin" ] || head -c 300000 /dev/urandom > "$state/root/pub/small.bin"
mkdir -p "$state/root/pub/sub dir"

user=vorna
password=$(/usr/bin/python3 -c 'import secrets; print(secrets.token_hex(8))')
port=$(/usr/bin/python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
setsid /usr/bin/python3 "$here/server.py" "$state/root" "$port" "$user" "$password" \
    </dev/null >"$state/server.log" 2>&1 &
echo $! > "$state/server.pid"
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "$port" > "$state/port"
        echo "$state/root" > "$state/root.path"
        echo "$user" > "$state/user"
        echo "$password" > "$state/password"
        echo "FTP server listening on 127.0.0.1:$port"
        exit 0
    fi
    sleep 0.1
done
echo "the FTP server did not start; see $state/server.log" >&2
cat "$state/server.log" >&2 || true
exit 1
