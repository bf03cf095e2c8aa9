#!/usr/bin/env python3
"""An HTTPS server on loopback that ends its answers the way a test asks.

Each connection gets one request read up to its empty line, and the file given, as an
HTTP/1.1 200 with "Connection: close". How the answer ends is the point:
  notify-close   close_notify, then the TCP close (a server that ends TLS cleanly)
  abrupt         the TCP close alone, no close_notify (a cut-off or forged end)
  notify-wait    close_notify, then the connection is kept until the client's
                 close_notify (or its close) comes, as a strict TLS peer does
The length header is sent only with --length. Prints the port on the first line.
Usage: scripted-tls-server.py CERT KEY BODY_FILE MODE [--length]
"""
import socket
import ssl
import sys
import threading

cert, key, body_file, mode = sys.argv[1:5]
with_length = "--length" in sys.argv[5:]
with open(body_file, "rb") as f:
    body = f.read()

context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)

listener = socket.socket()
listener.bind(("127.0.0.1", 0))
listener.listen(8)
print(listener.getsockname()[1], flush=True)


def serve(raw):
    try:
        raw.settimeout(60)
        conn = context.wrap_socket(raw, server_side=True)
        request = b""
        while b"\r\n\r\n" not in request:
            piece = conn.recv(4096)
            if not piece:
                return
            request += piece
        header = b"HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n"
        if with_length:
            header += b"Content-Length: %d\r\n" % len(body)
        conn.sendall(header + b"\r\n" + body)
        if mode == "abrupt":
            # Drops the TLS state without a close_notify, then ends TCP.
            conn.shutdown(socket.SHUT_RDWR)
            conn.close()
        elif mode == "notify-close":
            # A blocking unwrap() would wait for the client's answer: send ours, then close.
            conn.setblocking(False)
            try:
                conn.unwrap()
            except (ssl.SSLWantReadError, ssl.SSLError, OSError):
                pass
            raw.close()
        else:
            # Sends close_notify and waits for the client's.
            try:
                conn.unwrap().close()
            except (ssl.SSLError, OSError):
                pass
    except (ssl.SSLError, OSError):
        pass
    finally:
        raw.close()


while True:
    client, _ = listener.accept()
    threading.Thread(target=serve, args=(client,), daemon=True).start()
