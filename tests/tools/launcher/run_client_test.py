"""tools/run-client.sh (what `make run` runs) with a stand-in client: the hall child is
started on free ports and stopped at the end, also on a failure or Ctrl-C, and the client's
exit code and failed step come out. Run by CTest with the build directory in PLAZA_BUILD_DIR."""
import os
import re
import signal
import socket
import subprocess
import tempfile
import time
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))
SCRIPT = os.path.join(SOURCE, "tools", "run-client.sh")
BUILD = os.environ.get("PLAZA_BUILD_DIR", os.path.join(SOURCE, "build"))

# The stand-in client: writes its options down, checks that the hall answers on the HTTP port
# it was given, then prints what it is told to and exits with the code it is told to.
FAKE_CLIENT = r"""#!/usr/bin/env bash
printf '%s\n' "$@" > "$FAKE_ARGS"
while [ $# -gt 0 ]; do
    if [ "$1" = --update-host ]; then exec 3<>"/dev/tcp/${2%:*}/${2##*:}" || exit 9; exec 3>&-; fi
    shift
done
[ -n "${FAKE_PRINT:-}" ] && echo "$FAKE_PRINT"
[ -n "${FAKE_SLEEP:-}" ] && sleep "$FAKE_SLEEP"
exit "${FAKE_EXIT:-0}"
"""


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    # A zombie is gone for every purpose here.
    with open(f"/proc/{pid}/stat") as stat:
        return stat.read().split(") ")[-1][0] != "Z"


def port_open(port):
    with socket.socket() as s:
        s.settimeout(1)
        return s.connect_ex(("127.0.0.1", port)) == 0


class RunClientTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.client = os.path.join(self.dir.name, "client")
        with open(self.client, "w") as f:
            f.write(FAKE_CLIENT)
        os.chmod(self.client, 0o755)
        self.args_file = os.path.join(self.dir.name, "args")

    def tearDown(self):
        self.dir.cleanup()

    def env(self, display=None, **fake):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        if display:
            env["DISPLAY"] = display
        env.update(PLAZA_CLIENT=self.client, FAKE_ARGS=self.args_file, TMPDIR=self.dir.name)
        env.update({k: str(v) for k, v in fake.items()})
        return env

    def run_script(self, *args, display=None, **fake):
        return subprocess.run(["bash", SCRIPT, BUILD, *args], env=self.env(display, **fake), capture_output=True,
                              text=True, timeout=120)

    def hall_of(self, output):
        found = re.search(r"hall running \(pid (\d+)\): HTTP (\d+), logon (\d+), message (\d+)", output)
        self.assertIsNotNone(found, output)
        return int(found.group(1)), [int(p) for p in found.groups()[1:]]

    def assert_hall_gone(self, pid, ports):
        deadline = time.monotonic() + 10
        while alive(pid) and time.monotonic() < deadline:
            time.sleep(0.1)
        self.assertFalse(alive(pid), "the hall is still running")
        for port in ports:
            self.assertFalse(port_open(port), f"port {port} still taken")

    def client_args(self):
        with open(self.args_file) as f:
            return f.read().split("\n")

    def test_the_hall_runs_for_the_client_and_is_stopped_after_it(self):
        done = self.run_script("--lang", "en")
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        pid, ports = self.hall_of(done.stdout)
        self.assert_hall_gone(pid, ports)
        args = self.client_args()
        self.assertIn(f"127.0.0.1:{ports[0]}", args)
        self.assertIn(f"127.0.0.1:{ports[1]}", args)
        self.assertIn(str(ports[2]), args)
        self.assertEqual(args[-3:-1], ["--lang", "en"])
        self.assertIn("make run: pictures: ", done.stdout)
        self.assertIn("make run: logs: ", done.stdout)

    def test_the_display_chooses_the_window_or_the_autopilot(self):
        cases = [((), None, "--autopilot"), ((), ":99", "--window"), (("--headless",), ":99", "--autopilot")]
        for args, display, expected in cases:
            with self.subTest(args=args, display=display):
                done = self.run_script(*args, display=display)
                self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
                self.assertIn(expected, self.client_args())
                self.assertNotIn("--headless", self.client_args())

    def test_a_failed_step_gives_its_exit_code_and_its_name(self):
        done = self.run_script(FAKE_EXIT=3,
                               FAKE_PRINT='plaza-desktop: the road failed at step 4 "tap the logon button": no x')
        self.assertEqual(done.returncode, 3)
        self.assertIn('FAILED (exit 3): the road failed at step 4 "tap the logon button"', done.stdout)
        self.assert_hall_gone(*self.hall_of(done.stdout))

    def test_ctrl_c_stops_the_hall(self):
        script = subprocess.Popen(["bash", SCRIPT, BUILD], env=self.env(FAKE_SLEEP=30), stdout=subprocess.PIPE,
                                  text=True, start_new_session=True)
        output = ""
        while "hall running" not in output:
            line = script.stdout.readline()
            self.assertTrue(line, output)
            output += line
        pid, ports = self.hall_of(output)
        os.killpg(script.pid, signal.SIGINT)  # what the terminal does on Ctrl-C
        output += script.communicate(timeout=30)[0]
        self.assertNotEqual(script.returncode, 0)
        self.assert_hall_gone(pid, ports)

    def test_a_hall_that_cannot_start_is_the_failed_step(self):
        done = subprocess.run(["bash", SCRIPT, self.dir.name], env=self.env(), capture_output=True, text=True,
                              timeout=30)
        self.assertEqual(done.returncode, 1)
        self.assertIn('FAILED at step "start the hall"', done.stdout)

    def test_the_real_client_names_the_step_where_the_road_ends(self):
        # No room of kind 9999 exists: the road cannot pass, whatever screens there are yet.
        env = self.env()
        del env["PLAZA_CLIENT"]
        done = subprocess.run(["bash", SCRIPT, BUILD, "--headless", "--kind", "9999"], env=env, capture_output=True,
                              text=True, timeout=240)
        self.assertEqual(done.returncode, 3, done.stdout + done.stderr)
        failed = re.search(r'FAILED \(exit 3\): the road failed at step (\d+) "([^"]+)"', done.stdout)
        self.assertIsNotNone(failed, done.stdout)
        # The steps before it are done, each with its own line, and the failed one has its line.
        log = done.stdout
        step = int(failed.group(1))
        for n in range(1, step):
            self.assertRegex(log, rf'autopilot: step {n}/\d+ "[^"]+" done')
        self.assertIn(f'step {step}/', log)
        self.assertIn(f'"{failed.group(2)}" FAILED', log)
        self.assert_hall_gone(*self.hall_of(done.stdout))

    def real_run(self, *args):
        env = self.env()
        del env["PLAZA_CLIENT"]
        return subprocess.run(["bash", SCRIPT, BUILD, "--headless", *args], env=env, capture_output=True, text=True,
                              timeout=240)

    def test_the_whole_road_from_logon_to_a_seat_and_back(self):
        done = self.real_run()
        self.assertEqual(done.returncode, 0, done.stdout + done.stderr)
        self.assertIn("make run: done", done.stdout)
        steps = int(re.search(r'autopilot: step 1/(\d+) ', done.stdout).group(1))
        for n in range(1, steps + 1):
            self.assertRegex(done.stdout, rf'autopilot: step {n}/{steps} "[^"]+" done')
        pictures = re.search(r"make run: pictures: (\S+)", done.stdout).group(1)
        names = os.listdir(pictures)
        for scene in ("LogonScene", "ModeScene", "ServerScene", "RoomScene"):
            self.assertTrue(any(scene in name for name in names), names)
        self.assertIn("ServerScene: seated table", done.stdout)
        self.assert_hall_gone(*self.hall_of(done.stdout))

    def test_a_wrong_password_shows_the_halls_answer_and_the_road_stops_before_the_mode_scene(self):
        done = self.real_run("--password", "not-the-password")
        self.assertEqual(done.returncode, 3, done.stdout + done.stderr)
        self.assertRegex(done.stdout, r'the road failed at step \d+ "wait for the mode scene"')
        self.assertIn("popup: The account does not exist or the password is wrong.", done.stdout)
        self.assertNotIn("Director: replace ModeScene", done.stdout)
        self.assert_hall_gone(*self.hall_of(done.stdout))


if __name__ == "__main__":
    unittest.main()
