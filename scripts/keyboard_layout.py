#!/usr/bin/env python3
"""Writes the keyboard page's picture (data/skin/device/keyboard_page.svg) and the key and light
spots of "keyboarddevice.xml" from one table of the keyboard's physical keys: key number (the
position in the keyboard's factory code table), legend, column and row in key units, width and
height. Run from the repository root; it prints the spot lines for the skin file."""

import colorsys

UNIT = 17
MARGIN = 6

# (key number, legend, x, y, width, height); rows 1-5 start 1.25 units below the function row.
R = [0, 1.25, 2.25, 3.25, 4.25, 5.25]
KEYS = [
    (0, "Esc", 1.25, 0, 1, 1),
] + [(k, f"F{k}", x, 0, 1, 1) for k, x in zip(range(1, 13), [3.25, 4.25, 5.25, 6.25, 7.75, 8.75, 9.75, 10.75, 12.25, 13.25, 14.25, 15.25])] + [
    (13, "Prt", 16.5, 0, 1, 1), (14, "Scr", 17.5, 0, 1, 1), (15, "Pau", 18.5, 0, 1, 1),
    (16, "\u25B6", 21.75, 0, 1, 1), (17, "\u266A", 22.75, 0, 1, 1),
    (21, "`", 1.25, R[1], 1, 1),
] + [(22 + i, str((i + 1) % 10), 2.25 + i, R[1], 1, 1) for i in range(10)] + [
    (32, "-", 12.25, R[1], 1, 1), (33, "=", 13.25, R[1], 1, 1), (34, "Bksp", 14.25, R[1], 2, 1),
    (35, "Ins", 16.5, R[1], 1, 1), (36, "Hm", 17.5, R[1], 1, 1), (37, "PU", 18.5, R[1], 1, 1),
    (38, "Num", 19.75, R[1], 1, 1), (39, "/", 20.75, R[1], 1, 1), (40, "*", 21.75, R[1], 1, 1), (41, "-", 22.75, R[1], 1, 1),
    (42, "Tab", 1.25, R[2], 1.5, 1),
] + [(k, c, 2.75 + i, R[2], 1, 1) for i, (k, c) in enumerate(zip([43, 44, 45, 46, 47, 48, 49, 50, 51, 52], "QWERTYUIOP"))] + [
    (53, "[", 12.75, R[2], 1, 1), (54, "]", 13.75, R[2], 1, 1), (55, "\\", 14.75, R[2], 1.5, 1),
    (56, "Del", 16.5, R[2], 1, 1), (57, "End", 17.5, R[2], 1, 1), (58, "PD", 18.5, R[2], 1, 1),
    (59, "7", 19.75, R[2], 1, 1), (60, "8", 20.75, R[2], 1, 1), (61, "9", 21.75, R[2], 1, 1), (119, "+", 22.75, R[2], 1, 2),
    (63, "Caps", 1.25, R[3], 1.75, 1),
] + [(k, c, 3.0 + i, R[3], 1, 1) for i, (k, c) in enumerate(zip([64, 65, 66, 67, 68, 69, 70, 71, 72], "ASDFGHJKL"))] + [
    (73, ";", 12.0, R[3], 1, 1), (74, "'", 13.0, R[3], 1, 1), (75, "Enter", 14.0, R[3], 2.25, 1),
    (76, "4", 19.75, R[3], 1, 1), (77, "5", 20.75, R[3], 1, 1), (78, "6", 21.75, R[3], 1, 1),
    (84, "Shift", 1.25, R[4], 2.25, 1),
] + [(k, c, 3.5 + i, R[4], 1, 1) for i, (k, c) in enumerate(zip([85, 86, 87, 88, 89, 90, 91], "ZXCVBNM"))] + [
    (92, ",", 10.5, R[4], 1, 1), (93, ".", 11.5, R[4], 1, 1), (94, "/", 12.5, R[4], 1, 1), (95, "Shift", 13.5, R[4], 2.75, 1),
    (96, "\u2191", 17.5, R[4], 1, 1),
    (97, "1", 19.75, R[4], 1, 1), (98, "2", 20.75, R[4], 1, 1), (99, "3", 21.75, R[4], 1, 1), (118, "Ent", 22.75, R[4], 1, 2),
    (105, "Ctrl", 1.25, R[5], 1.25, 1), (106, "Win", 2.5, R[5], 1.25, 1), (107, "Alt", 3.75, R[5], 1.25, 1),
    (108, "", 5.0, R[5], 6.25, 1), (109, "Alt", 11.25, R[5], 1.25, 1), (110, "Fn", 12.5, R[5], 1.25, 1),
    (111, "Menu", 13.75, R[5], 1.25, 1), (112, "Ctrl", 15.0, R[5], 1.25, 1),
    (113, "\u2190", 16.5, R[5], 1, 1), (114, "\u2193", 17.5, R[5], 1, 1), (115, "\u2192", 18.5, R[5], 1, 1),
    (116, "0", 19.75, R[5], 2, 1), (117, ".", 21.75, R[5], 1, 1),
] + [(120 + i, f"G{i + 1}", 0, R[1 + i], 1, 1) for i in range(5)]

WIDTH = round(23.75 * UNIT) + 2 * MARGIN
HEIGHT = round(6.25 * UNIT) + 2 * MARGIN


def rect(x, y, w, h):
    left = MARGIN + round(x * UNIT) + 1
    top = MARGIN + round(y * UNIT) + 1
    return left, top, MARGIN + round((x + w) * UNIT) - 1, MARGIN + round((y + h) * UNIT) - 1


def svg():
    out = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{WIDTH}" height="{HEIGHT}" viewBox="0 0 {WIDTH} {HEIGHT}">',
           '<defs><linearGradient id="case" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#30343E"/>'
           '<stop offset="1" stop-color="#1B1E24"/></linearGradient><linearGradient id="cap" x1="0" y1="0" x2="0" y2="1">'
           '<stop offset="0" stop-color="#3A3F4B"/><stop offset="1" stop-color="#262A33"/></linearGradient></defs>',
           f'<rect x="1" y="1" width="{WIDTH - 2}" height="{HEIGHT - 2}" rx="7" fill="url(#case)" stroke="#4A5060" stroke-width="1.5"/>']
    for _, legend, x, y, w, h in KEYS:
        l, t, r, b = rect(x, y, w, h)
        out.append(f'<rect x="{l}" y="{t}" width="{r - l}" height="{b - t}" rx="2.5" fill="url(#cap)" stroke="#151820" stroke-width="0.8"/>')
        if legend:
            # Centred and as large as the cap takes, so the legends read at the page's smallest scale.
            size = round(max(5.5, min(8.6, (r - l - 2.5) / (0.66 * len(legend)))), 1)
            out.append(f'<text x="{(l + r) / 2}" y="{(t + b) / 2 + size * 0.36:.1f}" text-anchor="middle" font-family="Noto Sans, sans-serif" '
                       f'font-size="{size}" font-weight="bold" fill="#EEF0F5">{legend.replace("&", "&amp;").replace("<", "&lt;")}</text>')
    out.append('</svg>')
    return "\n".join(out) + "\n"


def spots():
    lines = []
    for key, _, x, y, w, h in sorted(KEYS):
        l, t, r, b = rect(x, y, w, h)
        lines.append(f'<DeviceKeyButton name="light_{key}" float="true" pos="{l},{t},{r},{b}" mouse="false" lightimage="device/light_keycap.svg"/>')
    for key, _, x, y, w, h in sorted(KEYS):
        l, t, r, b = rect(x, y, w, h)
        lines.append(f'<DeviceKeyButton name="key_{key}" float="true" pos="{l},{t},{r},{b}" tooltip="%[keyboard_key_tip]" '
                     f'hotbkcolor="#302EC5FF" pushedbkcolor="#502EC5FF" keysetimage="file=\'device/key_mark.svg\' dest=\'{r - l - 7},1,{r - l - 1},7\'"/>')
    return "\n".join(lines)


def default_colours():
    """A rainbow from left to right: the first custom page of the default profile."""
    colours = [None] * 170
    for key, _, x, y, w, h in KEYS:
        red, green, blue = colorsys.hsv_to_rgb((x + w / 2) / 23.75 * 0.83, 1.0, 1.0)
        colours[key] = (round(red * 255), round(green * 255), round(blue * 255))
    return colours


if __name__ == "__main__":
    open("data/skin/device/keyboard_page.svg", "w").write(svg())
    print(spots())
