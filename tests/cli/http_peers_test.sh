#!/bin/sh
# Peers that must not hang a boot or shape its requests: a server that holds the
# connection open after each whole reply still serves a boot at once, a kernel name
# with a space is sent percent-encoded, and a kernel or file name with a control
# character is refused before any request is sent.
set -u
tembrel=$1
kernels=$2
server=""
cleanup='[ -n "$server" ] && kill "$server" 2>/dev/null'
. "$(dirname "$0")/expect.sh"

mkdir -p "$work/www" "$work/storage/Storage Card"
gzip -n -c "$kernels/handover-sa11x0.elf" > "$work/www/korvel.gz"
gzip -n -c "$kernels/miniroot.fs" > "$work/www/miniroot.fs"

# Answers every request with the whole file and its Content-Length, then holds the
# connection until the client closes it. Logs each request it gets.
cat > "$work/holding_server.py" <<'EOF'
import os, socket, sys, threading, time, urllib.parse
root, log = sys.argv[1], sys.argv[2]
listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(16)
listener.settimeout(1)
print("port", listener.getsockname()[1], flush=True)

def answer(connection):
    connection.settimeout(60)
    try:
        request = b""
        while b"\r\n\r\n" not in request:
            chunk = connection.recv(1024)
            if not chunk:
                break
            request += chunk
        if request:
            with open(log, "a") as out:
                out.write(repr(request) + "\n")
            method, target = request.split(b" ")[:2]
            body = open(os.path.join(root, urllib.parse.unquote(target.decode()).lstrip("/")), "rb").read()
            connection.sendall(b"HTTP/1.0 200 OK\r\nContent-Length: %d\r\n\r\n" % len(body))
            if method == b"GET":
                connection.sendall(body)
            while connection.recv(1024):
                pass
    except OSError:
        pass
    connection.close()

end = time.time() + 120
while time.time() < end:
    try:
        connection, _ = listener.accept()
    except socket.timeout:
        continue
    threading.Thread(target=answer, args=(connection,), daemon=True).start()
EOF
python3 -u "$work/holding_server.py" "$work/www" "$work/requests.log" > "$work/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 100); do
    port=$(sed -n 's/^port \([0-9]*\)$/\1/p' "$work/server.log")
    [ -n "$port" ] && break
    sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: the server did not start"; cat "$work/server.log"; exit 1; }
root="http://127.0.0.1:$port/"

# Bounded well below the network time-out that a held connection would run into.
if timeout 20 "$tembrel" cat --storage "$work/storage" "$root" /korvel.gz > "$work/stdout" 2> "$work/err" < /dev/null &&
    gzip -dc "$work/www/korvel.gz" | cmp -s - "$work/stdout"; then
    echo "ok   a file from a server that holds the connection"
else
    echo "FAIL: the file from the holding server did not come whole"; cat "$work/err"; failures=$((failures + 1))
fi
expect "a boot from a server that holds the connection" 0 "image: ok" "result: ok" "kernel exited with status 0" -- \
    boot --machine jornada720 --storage "$work/storage" --set "platform=HP Jornada 720 (US/UK)" \
    --set "kernelDirectory=$root" --set kernelName=/korvel.gz --set rootDevice=md --set rootImageName=/miniroot.fs --yes

# A kernel name with a space goes into the request path percent-encoded.
cp "$work/www/korvel.gz" "$work/www/my korvel.gz"
: > "$work/requests.log"
expect "a kernel name with a space" 0 "image: ok" "result: ok" -- \
    boot --machine jornada720 --storage "$work/storage" --set "platform=HP Jornada 720 (US/UK)" \
    --set "kernelDirectory=$root" --set "kernelName=/my korvel.gz" --set rootDevice=md \
    --set rootImageName=/miniroot.fs --yes
if grep -q "b'GET /my%20korvel.gz HTTP/1.0" "$work/requests.log" && ! grep -q "/my korvel" "$work/requests.log"; then
    echo "ok   the space went as %20"
else
    echo "FAIL: the space was not encoded"; cat "$work/requests.log"; failures=$((failures + 1))
fi

# Names that would add header lines to the request.
: > "$work/requests.log"
crlf=$(printf '/korvel.gz\r\nX-Injected: 1')
expect "a file name with CR LF" 1 'control character 0x0d in name "/korvel.gz??X-Injected: 1".' -- \
    cat --storage "$work/storage" "$root" "$crlf"
lf=$(printf '/korvel.gz\nX-Injected: 1')
expect "a kernel name with LF" 1 'control character 0x0a in name "/korvel.gz?X-Injected: 1".' "[BOOT FAILED]" -- \
    boot --machine jornada720 --storage "$work/storage" --set "platform=HP Jornada 720 (US/UK)" \
    --set "kernelDirectory=$root" --set "kernelName=$lf" --yes
if grep -q korvel "$work/requests.log"; then
    echo "FAIL: requests were sent for the refused names"; cat "$work/requests.log"; failures=$((failures + 1))
else
    echo "ok   nothing was sent for the refused names"
fi

[ "$failures" -eq 0 ]
