#!/usr/bin/env python3
"""The macOS bundle's Info.plist, configured from its template by the same CMake code the bundle
uses, read back as a property list: what Finder, Launch Services and the About box take from it.

Usage: tst_info_plist.py <cmake> <source root>
"""
import plistlib
import subprocess
import sys
import tempfile
from pathlib import Path

cmake, source = sys.argv[1], Path(sys.argv[2])
failures = 0


def check(description, condition, detail=""):
    global failures
    print(("PASS   : " if condition else "FAIL!  : ") + description + ("" if condition else f" {detail}"))
    failures += 0 if condition else 1


def configure(*definitions):
    """The plist as configured with these -D definitions, or None and CMake's complaint."""
    with tempfile.TemporaryDirectory() as folder:
        output = Path(folder) / "Info.plist"
        run = subprocess.run([cmake, f"-DOUTPUT={output}", *definitions, "-P",
                              str(source / "cmake/LerchrufMacBundle.cmake")], capture_output=True, text=True)
        if run.returncode != 0:
            return None, run.stderr
        return plistlib.loads(output.read_bytes()), ""


plist, error = configure("-DQT_MINIMUM_MACOS=12")
check("the template configures into a property list", plist is not None, error)
if plist is None:
    sys.exit(1)

expected = {
    "CFBundleIdentifier": "com.hornwache.clock",
    "CFBundleName": "Lerchruf",
    "CFBundleDisplayName": "Lerchruf",
    "CFBundleExecutable": "Lerchruf",  # the bundle's executable, Contents/MacOS/Lerchruf
    "CFBundlePackageType": "APPL",
    "CFBundleShortVersionString": "1.1.8",  # what the About box shows
    "CFBundleVersion": "1.1.8",
    "CFBundleIconFile": "icon.icns",
    "CFBundleInfoDictionaryVersion": "6.0",
    "LSApplicationCategoryType": "public.app-category.utilities",
    "LSMinimumSystemVersion": "12.0",
    "NSHighResolutionCapable": True,  # sharp drawing on Retina screens
    "NSPrincipalClass": "NSApplication",
}
for key, value in expected.items():
    check(f"{key} is {value!r}", plist.get(key) == value, f"(it is {plist.get(key)!r})")
check("the copyright line names the year and the vendor",
      plist.get("NSHumanReadableCopyright", "").startswith("Copyright © ") and "Feinkram" in
      plist["NSHumanReadableCopyright"], repr(plist.get("NSHumanReadableCopyright")))
check("the languages the menus speak are listed", plist.get("CFBundleLocalizations") == ["en", "de"],
      repr(plist.get("CFBundleLocalizations")))
check("the description is the project's", plist.get("CFBundleGetInfoString", "").startswith("A modern alarm clock"),
      repr(plist.get("CFBundleGetInfoString")))
leftovers = [key for key, value in plist.items() if isinstance(value, str) and "@" in value]
check("no placeholder is left", not leftovers, repr(leftovers))

# The minimum macOS: Qt's own, as "major.minor", unless a deployment target is set.
for definitions, minimum in [
    (["-DQT_MINIMUM_MACOS=11.0"], "11.0"),
    (["-DQT_MINIMUM_MACOS=13"], "13.0"),
    (["-DQT_MINIMUM_MACOS=12", "-DCMAKE_OSX_DEPLOYMENT_TARGET=14.2"], "14.2"),
]:
    plist, error = configure(*definitions)
    actual = plist and plist.get("LSMinimumSystemVersion")
    check(f"{' '.join(definitions)} gives LSMinimumSystemVersion {minimum}", actual == minimum, f"({actual!r} {error})")
plist, error = configure()
check("without a minimum from Qt or a deployment target the bundle is not configured",
      plist is None and "no minimum macOS" in error, error)

print(f"Totals: {failures} failed")
sys.exit(1 if failures else 0)
