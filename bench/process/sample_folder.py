"""The built sample as a run folder of its own, for the whole-process benchmarks.

The game reads game.ini and then user.ini beside its executable, and finds
its data beside the path it was started from. A run folder links to every
entry of the build's sample-data folder, holds the executable as a hard link
(or a copy where no link can be made) and a user.ini of the run's own: the
start it chooses ([script] start = tour, adventure or bench_quay) and any
other settings go with the run, and the build's folder stays as it is.
"""

import os
import shutil


def make_run_folder(sample, folder, user_ini):
    """Fills `folder` (made when missing) from the built `sample` folder, with
    `user_ini` as the text of its user.ini; answers the game's path there."""
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(sample):
        if name in ("game", "user.ini"):
            continue
        os.symlink(os.path.join(sample, name), os.path.join(folder, name))
    game = os.path.join(folder, "game")
    try:
        os.link(os.path.join(sample, "game"), game)
    except OSError:
        shutil.copy2(os.path.join(sample, "game"), game)
    with open(os.path.join(folder, "user.ini"), "w") as settings:
        settings.write(user_ini)
    return game


def log_text(user_data):
    """The game's log under the run's user folder, as bytes ("" before it
    exists). The log's folder is named after the game's title, or "Game"
    before the title is known: every game.log there, in turn."""
    text = b""
    for folder, _, files in sorted(os.walk(user_data)):
        if "game.log" in files:
            try:
                with open(os.path.join(folder, "game.log"), "rb") as log:
                    text += log.read()
            except OSError:
                pass
    return text
