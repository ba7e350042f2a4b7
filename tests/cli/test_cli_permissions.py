"""vantorel-cli -o as a user without privileges: a file or folder that user
may not write is refused (exit 3) and left as it was, as cp and the shell's
">" would refuse it.

Started as root, the program runs as nobody; started as another user, it
runs as that user, and the cases that need a file of another owner are
skipped. Any skip makes the exit status 77, which CTest shows as a skip.

Environment: VANTOREL_CLI, the program (POSIX builds only).
"""

import os
import stat
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

IS_ROOT = os.geteuid() == 0
NOBODY = (65534, 65534)  # nobody, nogroup
OLD = b"old contents\n"


def as_caller():
    """What a user without privileges is: nobody, when the test is root."""
    if IS_ROOT:
        os.setgroups([])
        os.setgid(NOBODY[1])
        os.setuid(NOBODY[0])


program = None
environment = dict(os.environ)


def setUpModule():
    # A copy the caller may run, and of LeakSanitizer's suppressions when a
    # sanitizer build names them: the build and source folders may lie
    # where nobody may go (under /root).
    global program
    program = tempfile.TemporaryDirectory()
    os.chmod(program.name, 0o755)
    copy = Path(program.name) / "vantorel-cli"
    copy.write_bytes(Path(os.environ["VANTOREL_CLI"]).read_bytes())
    os.chmod(copy, 0o755)
    options = environment.get("LSAN_OPTIONS", "").split(":")
    for i, option in enumerate(options):
        if option.startswith("suppressions="):
            suppressions = Path(program.name) / "lsan.supp"
            suppressions.write_bytes(Path(option.removeprefix("suppressions=")).read_bytes())
            os.chmod(suppressions, 0o644)
            options[i] = f"suppressions={suppressions}"
    if options != [""]:
        environment["LSAN_OPTIONS"] = ":".join(options)


def tearDownModule():
    program.cleanup()


def run(*args, cwd=None, inject=None):
    """Runs the program as the caller; `inject`, an strace -e inject= value,
    makes those system calls fail."""
    command = [str(Path(program.name) / "vantorel-cli"), *args]
    env = environment
    if inject is not None:
        syscall = inject.split(":")[0]
        command = ["strace", "-qq", "-o", "/dev/null", "-e", f"trace={syscall}",
                   "-e", f"inject={inject}", *command]
        # LeakSanitizer cannot look at a process that strace traces.
        env = dict(environment, ASAN_OPTIONS=":".join(
            filter(None, [environment.get("ASAN_OPTIONS"), "detect_leaks=0"])))
    return subprocess.run(command, capture_output=True, timeout=60, cwd=cwd, env=env,
                          preexec_fn=as_caller)


class Permissions(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        # The caller may write this folder and traverse to it.
        self.folder = Path(self.dir.name)
        os.chmod(self.folder, 0o777)
        self.caller = NOBODY if IS_ROOT else (os.getuid(), os.getgid())

    def tearDown(self):
        for path in self.folder.rglob("*"):
            if path.is_dir():
                os.chmod(path, 0o755)
        self.dir.cleanup()

    def file(self, name, mode, owner=None, folder=None):
        path = (folder or self.folder) / name
        path.write_bytes(OLD)
        if owner is not None:
            os.chown(path, *owner)
        os.chmod(path, mode)
        return path

    def assertRefused(self, path, r, named):
        before = os.stat(path) if path.exists() else None
        self.assertEqual(r.returncode, 3, r.stderr)
        self.assertEqual(r.stdout, b"")
        self.assertIn(named.encode(), r.stderr)
        if before is not None:
            after = os.stat(path)
            self.assertEqual(path.read_bytes(), OLD)
            self.assertEqual((after.st_ino, after.st_uid, after.st_mode),
                             (before.st_ino, before.st_uid, before.st_mode))

    @unittest.skipUnless(IS_ROOT, "a file of another owner needs root to set up")
    def test_another_users_file_in_a_folder_the_caller_may_write(self):
        theirs = self.file("theirs.asm", 0o600, owner=(0, 0))
        r = run("-o", str(theirs), "11059200")
        self.assertRefused(theirs, r, f"vantorel-cli: cannot write '{theirs}': Permission denied")
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["theirs.asm"])

    @unittest.skipUnless(IS_ROOT, "a file of another owner needs root to set up")
    def test_another_users_file_the_caller_may_write(self):
        # The caller may give the new file neither the owner nor the group:
        # it becomes the caller's, with the old mode. Any other failure to
        # set the group alone is an error.
        for inject, code in ((None, 0), ("fchown:error=EIO:when=2", 3)):
            with self.subTest(inject=inject):
                theirs = self.file("theirs.asm", 0o666, owner=(0, 0))
                r = run("-o", str(theirs), "11059200", inject=inject)
                if code == 0:
                    self.assertEqual((r.returncode, r.stderr), (0, b""))
                    after = os.stat(theirs)
                    self.assertEqual((after.st_uid, after.st_gid), NOBODY)
                    self.assertEqual(stat.S_IMODE(after.st_mode), 0o666)
                    self.assertTrue(theirs.read_bytes().startswith(b"*\n"))
                else:
                    self.assertRefused(theirs, r, f"vantorel-cli: cannot write '{theirs}': "
                                                  "Input/output error")
                self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["theirs.asm"])
                theirs.unlink()

    def test_the_callers_own_read_only_file(self):
        for mode in (0o444, 0o400, 0o555):
            with self.subTest(mode=oct(mode)):
                mine = self.file("mine.asm", mode, owner=self.caller if IS_ROOT else None)
                r = run("-o", str(mine), "11059200")
                self.assertRefused(mine, r, f"cannot write '{mine}': Permission denied")
                # through a symbolic link, and by a name in the working folder
                os.symlink("mine.asm", self.folder / "link.asm")
                r = run("-o", "link.asm", "11059200", cwd=self.folder)
                self.assertRefused(mine, r, "cannot write 'link.asm': Permission denied")
                os.unlink(self.folder / "link.asm")
                os.chmod(mine, 0o644)
                mine.unlink()

    def test_a_folder_the_caller_may_not_write_is_named(self):
        folder = self.folder / "ro"
        folder.mkdir()
        writable = self.file("f.asm", 0o666, owner=self.caller if IS_ROOT else None,
                             folder=folder)
        os.chmod(folder, 0o555)
        for target in (writable, folder / "new.asm"):
            with self.subTest(target=target.name):
                r = run("-o", str(target), "768")
                self.assertRefused(target, r, f"cannot write '{target}': folder '{folder}' "
                                              "may not be written to: Permission denied")
                self.assertFalse((folder / "new.asm").exists())
        r = run("-o", "ro/new.asm", "768", cwd=self.folder)
        self.assertRefused(folder / "new.asm", r, "folder 'ro' may not be written to")
        os.chmod(folder, 0o755)
        self.assertEqual(sorted(p.name for p in folder.iterdir()), ["f.asm"])

    def test_what_the_caller_may_write_is_still_replaced(self):
        mine = self.file("mine.asm", 0o640, owner=self.caller if IS_ROOT else None)
        before = os.stat(mine)
        r = run("-o", str(mine), "768")
        self.assertEqual((r.returncode, r.stderr), (0, b""))
        after = os.stat(mine)
        self.assertNotEqual(after.st_ino, before.st_ino)  # replaced, not rewritten
        self.assertEqual(stat.S_IMODE(after.st_mode), 0o640)
        self.assertTrue(mine.read_bytes().startswith(b"*\n"))
        self.assertEqual(sorted(p.name for p in self.folder.iterdir()), ["mine.asm"])


if __name__ == "__main__":
    result = unittest.main(exit=False, verbosity=2).result
    if not result.wasSuccessful():
        sys.exit(1)
    sys.exit(77 if result.skipped else 0)
