#!/usr/bin/env python3
"""Compiles the program's .rc files with windres, as the Windows build compiles them,
and checks what Windows will read from the result.

usage: check_resources.py <build dir> <manifest source>

The build dir is the project configured for Windows with MinGW-w64 (scripts/check-
windows); its compile_commands.json gives each .rc file's windres command, run here
with a .res file as output. Each program is checked with its own resources: the
program and its console twin.

The version block: the fixed part (the numbers Explorer's Details tab and the
installer read) and the strings, FileDescription in Portuguese as written (the .rc is
UTF-8 and says so), in the language and code page that VarFileInfo announces, with
the project's version (1.0.0.0). The icon group. The manifest: the bytes of the
source file under resource 1 of type 24, which Windows reads when the process
starts, and in it per-monitor DPI awareness in both forms (Windows 8.1's dpiAware
"True/PM", read where dpiAwareness is not; Windows 10's dpiAwareness "PerMonitorV2,
PerMonitor"), common controls 6 and asInvoker.
"""

import json
import pathlib
import re
import shlex
import subprocess
import struct
import sys
import xml.etree.ElementTree as ET

# Each program's target, and the file it is installed as.
PROGRAMS = {"gera-xml-reducao-z": "gera-xml-reducao-z.exe", "gera-xml-reducao-z-console": "gera-xml-reducao-z.com"}
RT_ICON, RT_GROUP_ICON, RT_VERSION, RT_MANIFEST = 3, 14, 16, 24
VFT_APP, VOS_NT_WINDOWS32 = 0x1, 0x40004
ASM_V1 = "urn:schemas-microsoft-com:asm.v1"
ASM_V3 = "urn:schemas-microsoft-com:asm.v3"
SETTINGS_2005 = "http://schemas.microsoft.com/SMI/2005/WindowsSettings"
SETTINGS_2016 = "http://schemas.microsoft.com/SMI/2016/WindowsSettings"


def align4(pos):
    return (pos + 3) & ~3


def utf16z(data, pos):
    end = pos
    while data[end:end + 2] != b"\0\0":
        end += 2
    return data[pos:end].decode("utf-16-le"), end + 2


def resource_id(data, pos):
    if data[pos:pos + 2] == b"\xff\xff":
        return struct.unpack_from("<H", data, pos + 2)[0], pos + 4
    return utf16z(data, pos)


def resources(data):
    """(type, name, language, bytes) of every entry of a .res file."""
    pos = 0
    while pos + 8 <= len(data):
        size, header = struct.unpack_from("<II", data, pos)
        kind, at = resource_id(data, pos + 8)
        name, at = resource_id(data, at)
        at = align4(at)
        _, _, language = struct.unpack_from("<IHH", data, at)
        if size:
            yield kind, name, language, data[pos + header:pos + header + size]
        pos = align4(pos + header + size)


def version_node(data, pos):
    """One node of a version block: (key, value, children) and where it ends."""
    length, value_length, text = struct.unpack_from("<HHH", data, pos)
    key, at = utf16z(data, pos + 6)
    at = align4(at)
    if text:
        value = data[at:at + 2 * value_length].decode("utf-16-le").rstrip("\0")
        at += 2 * value_length
    else:
        value = data[at:at + value_length]
        at += value_length
    children = []
    end = pos + length
    at = align4(at)
    while at < end:
        child, at = version_node(data, at)
        children.append(child)
        at = align4(at)
    return (key, value, children), end


def dotted(most, least):
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}.{least & 0xFFFF}"


class Checks:
    def __init__(self):
        self.failures = []

    def expect(self, what, actual, wanted):
        if actual != wanted:
            self.failures.append(f"{what}: {actual!r}, not {wanted!r}")


def check_version(checks, body, version, file_name):
    (key, fixed, children), _ = version_node(body, 0)
    checks.expect("version block key", key, "VS_VERSION_INFO")
    fields = struct.unpack_from("<13I", fixed)
    checks.expect("VS_FIXEDFILEINFO signature", hex(fields[0]), hex(0xFEEF04BD))
    checks.expect("FILEVERSION", dotted(fields[2], fields[3]), version)
    checks.expect("PRODUCTVERSION", dotted(fields[4], fields[5]), version)
    checks.expect("FILEOS", hex(fields[8]), hex(VOS_NT_WINDOWS32))
    checks.expect("FILETYPE", fields[9], VFT_APP)
    blocks = {child[0]: child for child in children}
    tables = blocks.get("StringFileInfo", ("", b"", []))[2]
    checks.expect("string tables", len(tables), 1)
    if not tables:
        return
    table_key, _, strings = tables[0]
    values = {name: value for name, value, _ in strings}
    checks.expect("FileVersion", values.get("FileVersion"), version)
    checks.expect("ProductVersion", values.get("ProductVersion"), version)
    checks.expect("FileDescription", values.get("FileDescription"), "Gera XML Redução Z")
    checks.expect("ProductName", values.get("ProductName"), "Gera XML Redução Z")
    checks.expect("OriginalFilename", values.get("OriginalFilename"), file_name)
    translations = {name: value for name, value, _ in blocks.get("VarFileInfo", ("", b"", []))[2]}
    language, code_page = struct.unpack("<HH", translations.get("Translation", b"\0\0\0\0"))
    checks.expect("VarFileInfo Translation", f"{language:04X}{code_page:04X}", table_key.upper())
    checks.expect("language of the strings", table_key.upper(), "041604B0")


def check_icons(checks, found):
    groups = [body for kind, _, _, body in found if kind == RT_GROUP_ICON]
    checks.expect("icon groups", len(groups), 1)
    if groups:
        count = struct.unpack_from("<HHH", groups[0])[2]
        sizes = sorted(groups[0][6 + 14 * i] or 256 for i in range(count))
        checks.expect("icon sizes", sizes, [16, 24, 32, 48, 256])
        checks.expect("icon images", len([kind for kind, *_ in found if kind == RT_ICON]), count)


def check_manifest(checks, body, source):
    checks.expect("manifest bytes are those of " + source, body, open(source, "rb").read())
    root = ET.fromstring(body)
    identity = root.find(f"{{{ASM_V1}}}assemblyIdentity")
    checks.expect("assemblyIdentity version", identity.get("version") if identity is not None else None,
                  "1.0.0.0")
    settings = root.find(f"{{{ASM_V3}}}application/{{{ASM_V3}}}windowsSettings")
    if settings is None:
        checks.failures.append("manifest: no application/windowsSettings")
        return
    aware = settings.find(f"{{{SETTINGS_2005}}}dpiAware")
    awareness = settings.find(f"{{{SETTINGS_2016}}}dpiAwareness")
    checks.expect("dpiAware", aware.text.strip() if aware is not None else None, "True/PM")
    checks.expect("dpiAwareness", awareness.text.strip() if awareness is not None else None,
                  "PerMonitorV2, PerMonitor")
    controls = [identity.get("version") for identity in root.iter(f"{{{ASM_V1}}}assemblyIdentity")
                if identity.get("name") == "Microsoft.Windows.Common-Controls"]
    checks.expect("common controls", controls, ["6.0.0.0"])
    levels = [level.get("level") for level in root.iter(f"{{{ASM_V3}}}requestedExecutionLevel")]
    checks.expect("requestedExecutionLevel", levels, ["asInvoker"])


def compile_resources(build_dir):
    """{target: [.res file]} for every .rc file of the build."""
    compiled = {}
    for n, entry in enumerate(json.loads((build_dir / "compile_commands.json").read_text())):
        if not entry["file"].endswith(".rc"):
            continue
        args = shlex.split(entry["command"])
        # windres's last argument is the object it writes, in its target's folder.
        target = re.search(r"CMakeFiles/([^/]+)\.dir/", args[-1])[1]
        output = build_dir / f"resources-{n}.res"
        args = [arg if arg != "coff" else "res" for arg in args[:-1]] + [str(output)]
        subprocess.run(args, cwd=entry["directory"], check=True)
        compiled.setdefault(target, []).append(output)
    return compiled


def check_program(file_name, res_files, version, manifest):
    found = []
    for path in res_files:
        found += list(resources(path.read_bytes()))
    checks = Checks()
    versions = [body for kind, _, _, body in found if kind == RT_VERSION]
    checks.expect("version blocks", len(versions), 1)
    if versions:
        check_version(checks, versions[0], version, file_name)
    check_icons(checks, found)
    manifests = [(name, body) for kind, name, _, body in found if kind == RT_MANIFEST]
    checks.expect("manifests (resource 1 of type 24)", [name for name, _ in manifests], [1])
    if manifests:
        check_manifest(checks, manifests[0][1], manifest)
    for failure in checks.failures:
        print(f"FAIL: {file_name}: {failure}")
    if not checks.failures:
        print(f"PASS: {file_name}: version {version} in the fixed part and the strings, five icon sizes, "
              "the manifest with per-monitor DPI awareness")
    return not checks.failures


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    manifest = sys.argv[2]
    cache = (build_dir / "CMakeCache.txt").read_text()
    version = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.*)$", cache, re.MULTILINE)[1]
    compiled = compile_resources(build_dir)
    passed = True
    for target, file_name in PROGRAMS.items():
        print(f"-- {file_name}: " + ", ".join(path.name for path in compiled.get(target, [])))
        passed = check_program(file_name, compiled.get(target, []), version, manifest) and passed
    return 0 if passed else 1


if __name__ == "__main__":
    sys.exit(main())
