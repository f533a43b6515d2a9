#!/usr/bin/env python3
"""The page's icons, from the program's icon source.

make_page_icons.py MAKE_ICON_DIR SOURCE OUT_DIR SIZE...

Writes icon-SIZE.png for each SIZE, a multiple of 32: the 32-pixel image
enlarged with whole pixels, as home screens want large icons and the image
is pixel art.
"""
import os
import sys


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    sys.path.insert(0, argv[1])
    import make_icon  # noqa: E402  (found through argv[1])

    source, out_dir, sizes = argv[2], argv[3], [int(size) for size in argv[4:]]
    images = {size: rows for size, count, rows in make_icon.read_source(source) if count == 16}
    rows = images[32]
    for size in sizes:
        if size % 32:
            print(f"{size} is no multiple of 32", file=sys.stderr)
            return 2
        scale = size // 32
        large = [[pixel for pixel in row for _ in range(scale)] for row in rows for _ in range(scale)]
        make_icon.write_whole(os.path.join(out_dir, f"icon-{size}.png"), make_icon.png(large))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
