#!/usr/bin/env bash
# Starts vsftpd (Debian's) as root on a free loopback port with its own configuration:
# chrooted anonymous logins in STATE/anon (root.bin, big4.bin, pub/pub.bin) and the test user
# vornaftp, chrooted in STATE/local (login.bin). Creates that system user when it is
# missing and installs the PAM service that admits only it. Writes port, folders, user
# and password into STATE. Usage: start.sh STATE_DIR
set -euo pipefail
state=$1
here=$(cd "$(dirname "$0")" && pwd)
user=vornaftp
# A fixed password: fixtures of several build trees may run at once, and a new password
# per start would lock out the sessions of the others. The account is expired and the
# PAM service below is the only one that skips that check.
password=vorna-loopback-test
pam_service=vorna-test-vsftpd

if [ "$(id -u)" -ne 0 ]; then
    echo "the vsftpd fixture runs as root (vsftpd needs it for local logins and chroot)" >&2
    exit 1
fi
"$here/stop.sh" "$state" || true

# vsftpd changes into the home folder before local_root: "/" is one that always exists.
if ! getent passwd "$user" >/dev/null; then
    useradd --system --no-create-home --home-dir / --shell /usr/sbin/nologin "$user"
fi
[ "$(getent passwd "$user" | cut -d: -f6)" = / ] || usermod --home / "$user"
echo "$user:$password" | chpasswd
[ "$(getent shadow "$user" | cut -d: -f8)" = 1 ] || usermod --expiredate 1 "$user"
cmp -s "$here/pam-service" "/etc/pam.d/$pam_service" || install -m 644 "$here/pam-service" "/etc/pam.d/$pam_service"

# vsftpd refuses a chroot folder that its user may write, and the test user must reach
# its folder through every parent, so the folders are root's and readable by all.
mkdir -p "$state/anon/pub" "$state/local" "$state/empty"
chmod 755 "$state" "$state/anon" "$state/anon/pub" "$state/local" "$state/empty"
[ -f "$state/anon/root.bin" ] || head -c $((48 * 1024 + 123)) /dev/urandom > "$state/anon/root.bin"
[ -f "$state/anon/pub/pub.bin" ] || head -c $((20 * 1024 + 7)) /dev/urandom > "$state/anon/pub/pub.bin"
[ -f "$state/local/login.bin" ] || head -c $((33 * 1024 + 45)) /dev/urandom > "$state/local/login.bin"
# Large enough to be shared by several connections.
[ -f "$state/anon/big4.bin" ] || head -c $((4 * 1024 * 1024 + 321)) /dev/urandom > "$state/anon/big4.bin"
chmod 644 "$state/anon/root.bin" "$state/anon/pub/pub.bin" "$state/local/login.bin" "$state/anon/big4.bin"

# A control port with the next 16 ports free for passive connections, below the range
# the kernel hands out for outgoing connections (vsftpd retries a passive port in use).
read -r port pasv_min pasv_max < <(/usr/bin/python3 - <<'PY'
import random, socket
def free(port):
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", port))
        return True
    except OSError:
        return False
    finally:
        s.close()
for _ in range(200):
    base = random.randrange(20000, 32000)
    if all(free(p) for p in range(base, base + 17)):
        print(base, base + 1, base + 16)
        break
PY
)
[ -n "${port:-}" ] || { echo "no free ports for vsftpd" >&2; exit 1; }

sed -e "s|@STATE@|$state|g" -e "s|@PORT@|$port|g" -e "s|@PASV_MIN@|$pasv_min|g" \
    -e "s|@PASV_MAX@|$pasv_max|g" -e "s|@PAM_SERVICE@|$pam_service|g" \
    "$here/vsftpd.conf" > "$state/vsftpd.conf"
chmod 600 "$state/vsftpd.conf"
: > "$state/vsftpd.log"

# Its own session, so stop.sh ends the listener and every session process at once.
setsid /usr/sbin/vsftpd "$state/vsftpd.conf" </dev/null >"$state/vsftpd.out" 2>&1 &
echo $! > "$state/vsftpd.pid"
for _ in $(seq 100); do
    if (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
        echo "$port" > "$state/port"
        echo "$state/anon" > "$state/anon.path"
        echo "$state/local" > "$state/local.path"
        echo "$user" > "$state/user"
        echo "$password" > "$state/password"
        echo "vsftpd listening on 127.0.0.1:$port (passive $pasv_min-$pasv_max)"
        exit 0
    fi
    if ! kill -0 "$(cat "$state/vsftpd.pid")" 2>/dev/null; then
        break
    fi
    sleep 0.1
done
echo "vsftpd did not start; see $state/vsftpd.out" >&2
cat "$state/vsftpd.out" >&2 || true
"$here/stop.sh" "$state" || true
exit 1
