#!/usr/bin/env python3
"""Installs the project configured for Windows and checks that Qt's deployment finds
the program where it was installed.

usage: check_install_layout.py <build dir> <stage dir>

The build dir was configured for Windows with the Qt stand-in and a CMake File API
query for the code model (scripts/check-windows). Nothing was built: every installed
target gets a placeholder file where the build would have written it. Then:

  * the program's install destination, from the code model, must be the
    QT_DEPLOY_BIN_DIR that Qt wrote into its deployment support file when Core was
    found (the deployment script runs windeployqt on ${QT_DEPLOY_BIN_DIR}/<program>);
  * `cmake --install` must succeed: it runs the deployment script, whose windeployqt
    stand-in fails when the program is not there;
  * the folder holds the program, its console twin for the command line, LEIA-ME.txt
    and the qt.conf that the deployment writes beside the program.
"""

import json
import pathlib
import re
import shutil
import subprocess
import sys

PROGRAM = "gera-xml-reducao-z"


def code_model(build_dir):
    reply = build_dir / ".cmake" / "api" / "v1" / "reply"
    index = json.loads(max(reply.glob("index-*.json")).read_text())
    model_file = next(entry["jsonFile"] for entry in index["objects"] if entry["kind"] == "codemodel")
    model = json.loads((reply / model_file).read_text())
    targets = {}
    for configuration in model["configurations"]:
        for target in configuration["targets"]:
            targets[target["name"]] = json.loads((reply / target["jsonFile"]).read_text())
    return targets


def deploy_bin_dir(build_dir):
    support = (build_dir / ".qt" / "QtDeploySupport.cmake").read_text()
    return re.search(r'set\(QT_DEPLOY_BIN_DIR "([^"]*)"\)', support)[1]


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    stage = pathlib.Path(sys.argv[2]).resolve()
    failures = []

    targets = code_model(build_dir)
    # Every program, not only those installed as targets: a program can also be
    # installed as a file under another name.
    programs = [target for target in targets.values() if target["type"] == "EXECUTABLE"]
    for target in programs:
        for artifact in target.get("artifacts", []):
            path = build_dir / artifact["path"]
            if not path.exists():
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_bytes(b"MZ placeholder")

    program = targets.get(PROGRAM)
    if program is None or not program.get("install"):
        failures.append(f"{PROGRAM} is not installed")
        destinations = []
    else:
        destinations = [destination["path"] for destination in program["install"]["destinations"]]
    bin_dir = deploy_bin_dir(build_dir)
    print(f"-- {PROGRAM} installed to {destinations}; Qt's deployment looks in QT_DEPLOY_BIN_DIR \"{bin_dir}\"")
    if [pathlib.PurePosixPath(path) for path in destinations] != [pathlib.PurePosixPath(bin_dir)]:
        failures.append(f"the program goes to {destinations}, but the deployment script looks in \"{bin_dir}\"")

    shutil.rmtree(stage, ignore_errors=True)
    install = subprocess.run(["cmake", "--install", str(build_dir), "--prefix", str(stage)],
                             stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    if install.returncode != 0:
        sys.stdout.write(install.stdout)
        failures.append("cmake --install failed")
    else:
        top = pathlib.PurePosixPath(bin_dir)
        for name in [f"{top}/{PROGRAM}.exe", f"{top}/{PROGRAM}.com", f"{top}/qt.conf", "LEIA-ME.txt"]:
            if not (stage / name).is_file():
                failures.append(f"the installed folder lacks {name}")
        deployed = stage / "deployed-programs.txt"
        runs = deployed.read_text().splitlines() if deployed.exists() else []
        if len(runs) != 1 or pathlib.PurePosixPath(runs[0].split()[0]) != top / f"{PROGRAM}.exe":
            failures.append(f"windeployqt ran {runs}, not once on {top / (PROGRAM + '.exe')}")

    for failure in failures:
        print(f"FAIL: {failure}")
    if failures:
        return 1
    print(f"PASS: the program, its console twin, LEIA-ME.txt and qt.conf at the top of the folder, "
          f"where windeployqt was run on it")
    return 0


if __name__ == "__main__":
    sys.exit(main())
