"""Every tool the tests start is installed by scripts/setup on a bare Debian
12: the package that ships it is in one of scripts/packages.d/ or in every
minimal Debian root already (essential or required). The tools are read off
the tests' own sources, in the forms they start or look tools up with."""

import os
import re
import shutil
import subprocess
import sys
import unittest

SOURCE_DIR = os.environ.get("DRX_SOURCE_DIR", os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..")))
FORMS = (
    r'findExecutable\("([\w.+-]+)"',
    r'DRX_MISSING_TOOL\("([\w.+-]+)"',
    r'shutil\.which\("([\w.+-]+)"',
    r'(?:subprocess\.(?:run|call|check_call|check_output|Popen)|\brun)\(\s*\[\s*"([\w.+-]+)"',
    r'\.start\("([\w.+-]+)"',
    r'for tool in \(([^)]*)\)',
    r'for \(char const \*Tool : \{([^}]*)\}\)',
)
# A command written as a list of words ("setpriv", "--reuid=..."): also the
# arguments of other commands, so that a name no program has is not one.
LOOSE = r'[\(\[\{]"([\w.+-]+)", "-'
# Names the tests look for on purpose without needing them, or commands the
# device is asked to run that a fake records.
NOT_TOOLS = {"drx-no-such-tool", "hwclock"}
SEARCH = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"])


def tools_of_tests():
    """{tool: the first test file naming it}."""
    found = {}
    for top, _, files in os.walk(os.path.join(SOURCE_DIR, "tests")):
        if "corpus" in top.split(os.sep):
            continue
        for name in files:
            if not name.endswith((".cpp", ".h", ".py", ".sh", ".js")):
                continue
            path = os.path.join(top, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            names = []
            for form in FORMS:
                for match in re.finditer(form, text):
                    names += re.findall(r'[\w.+-]+', match.group(1)) if form.startswith("for") else [match.group(1)]
            names += [name for name in re.findall(LOOSE, text)
                      if not name.startswith("-") and shutil.which(name, path=SEARCH)]
            for tool in names:
                if tool not in NOT_TOOLS:
                    found.setdefault(tool, os.path.relpath(path, SOURCE_DIR))
    return found


def listed_packages():
    packages = set()
    folder = os.path.join(SOURCE_DIR, "scripts", "packages.d")
    for name in os.listdir(folder):
        with open(os.path.join(folder, name)) as f:
            for line in f:
                words = line.split()
                if words and not words[0].startswith("#"):
                    packages.add(words[0])
    return packages


def installed_with(packages):
    """`packages` and every installed package they depend on, through
    alternatives and virtual packages (build-essential brings g++)."""
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Package}\t${Depends}, ${Pre-Depends}\t${Provides}\n"],
                         capture_output=True, text=True).stdout
    depends, providers = {}, {}
    for line in out.splitlines():
        name, needs, provides = (line.split("\t") + ["", ""])[:3]
        depends[name] = [word.split(":")[0] for word in re.findall(r"([a-z0-9][a-z0-9+.:-]*)(?:\s*\([^)]*\))?", needs)]
        for word in re.findall(r"([a-z0-9][a-z0-9+.-]*)", re.sub(r"\([^)]*\)", "", provides)):
            providers.setdefault(word, []).append(name)
    seen, todo = set(), list(packages)
    while todo:
        name = todo.pop()
        for real in [name] + providers.get(name, []):
            if real in depends and real not in seen:
                seen.add(real)
                todo.extend(depends[real])
    return seen | set(packages)


def package_of(path):
    """The Debian package that ships `path` (under either form of a merged /usr)."""
    real = os.path.realpath(path)
    candidates = {path, real}
    for p in list(candidates):
        if p.startswith("/usr/"):
            candidates.add(p[4:])
        else:
            candidates.add("/usr" + p)
    for candidate in sorted(candidates):
        out = subprocess.run(["dpkg-query", "-S", candidate], capture_output=True, text=True)
        if out.returncode == 0:
            return out.stdout.split(":")[0].split(",")[0].strip()
    return None


def in_every_root(package):
    out = subprocess.run(["dpkg-query", "-W", "-f", "${Essential} ${Priority}", package],
                         capture_output=True, text=True).stdout.split()
    return "yes" in out or "required" in out


class TestSetupTools(unittest.TestCase):
    def test_every_tool_is_installed_by_setup(self):
        listed = installed_with(listed_packages())
        tools = tools_of_tests()
        self.assertIn("ip", tools)
        missing = []
        for tool, where in sorted(tools.items()):
            path = shutil.which(tool, path=SEARCH)
            if path is None:
                missing.append("%s (%s): not on this machine" % (tool, where))
                continue
            package = package_of(path)
            if package is None:
                # Not from a package (a stand-in of the machine's own): the
                # package list cannot be checked for it.
                continue
            if package not in listed and not in_every_root(package):
                missing.append("%s (%s): package %s is in no list of scripts/packages.d (nor what they bring)"
                               % (tool, where, package))
        self.assertEqual(missing, [])


if __name__ == "__main__":
    if shutil.which("dpkg-query") is None:
        print("missing tool dpkg-query: the packages are Debian's")
        sys.exit(1 if os.environ.get("CI", "").lower() in ("true", "1", "yes") else 77)
    unittest.main(verbosity=2)
