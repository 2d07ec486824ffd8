#!/usr/bin/python3
"""Opens every export of a drawn page with readers that are not the program's:
PIL and ImageMagick for the pictures (exact for the lossless kinds against
`tarn-cli render`), Python's zip and XML readers for the archives.

usage: check_exports.py TARN_CLI DIR
"""
import io
import subprocess
import sys
import xml.etree.ElementTree as ET
import zipfile

from PIL import Image, ImageChops

cli, out = sys.argv[1], sys.argv[2]
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def run(*args):
    subprocess.run([cli, *args], check=True, cwd=out)


def same(a, b):
    return a.size == b.size and ImageChops.difference(a.convert("RGBA"), b.convert("RGBA")).getbbox() is None


def magick(path):
    """The picture as ImageMagick decodes it, 8-bit RGBA."""
    raw = subprocess.run(["convert", path, "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    w, h = Image.open(path).size
    return Image.frombytes("RGBA", (w, h), raw)


# A page with two layers, a wobbling line and a half-transparent one.
with open(f"{out}/draw.play", "w") as f:
    f.write("drag 500 300 600 400\naction add\ndrag 450 400 650 420\nsave tarn page.tarn\n")
run("play", "--skip-intro", "draw.play")
for frame in range(4):
    run("render", "page.tarn", f"frame{frame}.png", "--frame", str(frame))
run("render", "page.tarn", "clear.png", "--transparent")
shown = Image.open(f"{out}/frame0.png")
for kind, ext in [("alpha", "png"), ("jpg", "jpg"), ("bmp", "bmp"), ("tif", "tif"), ("psd", "psd"),
                  ("zip", "zip"), ("ora", "ora")]:
    run("export", "page.tarn", kind, f"out_{kind}.{ext}")

for kind, ext in [("bmp", "bmp"), ("tif", "tif"), ("psd", "psd")]:
    path = f"{out}/out_{kind}.{ext}"
    pil = Image.open(path)
    check(pil.format == {"bmp": "BMP", "tif": "TIFF", "psd": "PSD"}[kind], f"{kind}: PIL format {pil.format}")
    check(same(pil, shown), f"{kind}: PIL differs from the render")
    check(same(magick(path), shown), f"{kind}: ImageMagick differs from the render")
clear = Image.open(f"{out}/clear.png")
alpha = Image.open(f"{out}/out_alpha.png")
check(alpha.mode == "RGBA" and same(alpha, clear), "alpha: PIL differs from the transparent render")
check(same(magick(f"{out}/out_alpha.png"), clear), "alpha: ImageMagick differs from the transparent render")
jpg = Image.open(f"{out}/out_jpg.jpg")
check(jpg.format == "JPEG" and jpg.size == shown.size, "jpg: not a JPEG of the page's size")
diff = ImageChops.difference(jpg.convert("RGB"), shown.convert("RGB"))
check(max(hi for lo, hi in diff.getextrema()) < 40, "jpg: far from the render")
check(sum(sum(i * n for i, n in enumerate(diff.histogram()[c * 256:(c + 1) * 256])) for c in range(3))
      / (3 * shown.size[0] * shown.size[1]) < 1, "jpg: mean difference over 1")

frames = zipfile.ZipFile(f"{out}/out_zip.zip")
check(frames.testzip() is None, "zip: damaged entry")
check(frames.namelist() == [f"tarn_{i:02d}.png" for i in range(1, 5)], f"zip: entries {frames.namelist()}")
for i, name in enumerate(frames.namelist()):
    check(same(Image.open(io.BytesIO(frames.read(name))), Image.open(f"{out}/frame{i}.png")), f"zip: {name}")

ora = zipfile.ZipFile(f"{out}/out_ora.ora")
check(ora.testzip() is None, "ora: damaged entry")
first = ora.infolist()[0]
check(first.filename == "mimetype" and first.compress_type == zipfile.ZIP_STORED, "ora: mimetype not first and stored")
check(ora.read("mimetype") == b"image/openraster", "ora: mimetype text")
root = ET.fromstring(ora.read("stack.xml"))
check(root.tag == "image" and root.get("w") == str(shown.size[0]) and root.get("h") == str(shown.size[1]),
      "ora: image element")
layers = root.find("stack").findall("layer")
check([l.get("src") for l in layers] == ["data/l3.png", "data/l2.png", "data/l1.png", "data/l0.png", "data/l257.png"],
      f"ora: layer entries {[l.get('src') for l in layers]}")
for l in layers:
    pic = Image.open(io.BytesIO(ora.read(l.get("src"))))
    check(pic.size == shown.size, f"ora: {l.get('src')} size")
check(same(Image.open(io.BytesIO(ora.read("mergedimage.png"))), shown), "ora: merged image differs from the render")
thumb = Image.open(io.BytesIO(ora.read("Thumbnails/thumbnail.png")))
check(max(thumb.size) == 256 and min(thumb.size) <= 256, f"ora: thumbnail {thumb.size}")

for f in failures:
    print(f)
sys.exit(1 if failures else 0)
