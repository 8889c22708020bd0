# Loopback helpers that the cli tests source.

# freePort: a TCP port on 127.0.0.1 that nothing listens on at this moment.
freePort() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# accepting PORT [SECONDS]: whether something on 127.0.0.1 accepts a connection on
# PORT within SECONDS (default 1).
accepting() {
    python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), float(sys.argv[2])).close()' \
        "$1" "${2:-1}" 2> /dev/null
}
