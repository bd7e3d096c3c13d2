#!/usr/bin/env python3
"""Fetches every file of the web archive from the real launcher with clients that are not ours:
curl --compressed, and Python's own HTTP client and gzip module. What they decode must equal
what Python's zipfile reads from the archive itself.

    gzip_clients.py <launcher> <archive.zip>
"""
import gzip
import shutil
import socket
import subprocess
import sys
import urllib.request
import zipfile


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def fetch(url, accept_encoding):
    request = urllib.request.Request(url, headers={"Accept-Encoding": accept_encoding})
    with urllib.request.urlopen(request, timeout=30) as reply:
        return reply.headers, reply.read()


def main(launcher, archive):
    if shutil.which("curl") is None:
        print("no hay curl")
        return 77
    port = free_port()
    server = subprocess.Popen(
        [launcher, "-serve-only", "-port", str(port)],
        stdout=subprocess.PIPE,
        stderr=subprocess.DEVNULL,
    )
    failures = []
    try:
        banner = server.stdout.readline().decode()
        if not banner.startswith("KORVADELO "):
            print("el lanzador no arrancó:", banner)
            return 1
        with zipfile.ZipFile(archive) as z:
            for info in z.infolist():
                expected = z.read(info)
                name = info.filename
                path = "/" + (name[: -len("index.html")] if name.endswith("index.html") else name)
                url = f"http://127.0.0.1:{port}{path}"
                deflated = info.compress_type == zipfile.ZIP_DEFLATED

                headers, body = fetch(url, "gzip, deflate")
                coded = headers.get("Content-Encoding") == "gzip"
                if coded != deflated:
                    failures.append(f"{path}: Content-Encoding {headers.get('Content-Encoding')}")
                if (gzip.decompress(body) if coded else body) != expected:
                    failures.append(f"{path}: gzip de Python no devuelve el archivo")
                if deflated and headers.get("Vary") != "Accept-Encoding":
                    failures.append(f"{path}: falta Vary")

                for refusal in ("identity", "gzip;q=0"):
                    headers, body = fetch(url, refusal)
                    if headers.get("Content-Encoding") is not None or body != expected:
                        failures.append(f"{path}: {refusal} no recibe el archivo sin codificar")

                curl = subprocess.run(
                    ["curl", "-sS", "--fail", "--compressed", url],
                    capture_output=True,
                    timeout=60,
                )
                if curl.returncode != 0 or curl.stdout != expected:
                    failures.append(f"{path}: curl --compressed ({curl.stderr.decode().strip()})")
            print(f"{len(z.infolist())} archivos comprobados")
    finally:
        server.terminate()
        server.wait(timeout=30)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
