#!/usr/bin/env python3
"""Builds assets/images.tsv (placeholder art list) from the art inventory.

Each image gets a size in design points (from the inventory's hint where it
has one, else from the rules below), written out in pixels at the "hd" scale
(2 x points), and a look for the placeholder tool.

usage: tools/make_images_tsv.py [inventory] [output]
"""
import re
import os
import sys

SCALE = 2
SCREEN = (394, 700)

# Exact names: (width, height) in points, optional look.
NAMED = {
    "blank.png": (32, 32, "clear"),
    "Iceangel_blank_btn.png": (40, 120, "clear"),
    "BlankBtn.png": (394, 700, "clear"),
    "Bg_Pu_Dk.png": (394, 700, "dim"),
    # The battle base picture lies over the scrolling scenery in the node tree.
    "Bg_common.png": (394, 700, "frame"),
    "bg_white.png": (394, 700, "white"),
    "Title.png": (394, 700, "frame"),
    "BG2_Star1.png": (394, 300, "frame"),
    "BG2_Star2.png": (394, 300, "frame"),
    "Logo.png": (280, 140), "Caution.png": (40, 40), "gamegi_bt.png": (110, 44),
    "portal.png": (100, 130), "Agree_Btn.png": (120, 40),
    "Disagree_Btn.png": (120, 40), "Pink_Btn.png": (110, 40), "Yellow_Btn.png": (110, 40),
    "Popup_X.png": (36, 36), "android_login.png": (200, 44), "google_play.png": (80, 80),
    "Cloud_icon.png": (60, 60), "Diamond_s.png": (16, 16), "gloom140.png": (70, 70),
    "Sound_Bt.png": (60, 60), "Sound_Bt_t.png": (60, 60), "Push_Bt.png": (60, 60),
    "Pu_Green_Bt.png": (140, 44),
    "Warning_bg_S.png": (300, 40), "Word_Short.png": (100, 36), "Word_middle.png": (160, 44),
    "Word_Nextbt.png": (30, 30), "God01_stand01.png": (100, 120), "Energy_Bg.png": (120, 36),
    "L_Star.png": (18, 18), "L_Star_used.png": (18, 18),
    "main_btn_l.png": (180, 70),
    "Main_Btn_magic.png": (90, 70), "Shop_new.png": (70, 70), "game_btn.png": (70, 70),
    "setting_bt.png": (40, 40), "Pause_Bt.png": (40, 40), "Share.png": (40, 40), "Play_Bt.png": (40, 40),
    "Cloud_Bt.png": (40, 40), "Quest.png": (40, 40), "Free_Dia.png": (40, 40), "Noti_icon.png": (20, 20),
    "Gold.png": (24, 24), "Close_Bt.png": (50, 50), "Selected_Bt.png": (90, 44), "Lock.png": (36, 44),
    "AD_1.png": (30, 20), "Diamond.png": (24, 24), "Key_Bubble.png": (30, 30),
    "Sound_btn_No.png": (40, 40), "Close_btn.png": (40, 40), "buy_btn.png": (90, 40), "buy_btn_s.png": (70, 36),
    "Key.png": (24, 24), "Red_Bt_Empty.png": (44, 44), "Pet1.png": (50, 40), "Pet2.png": (50, 40),
    "misile1.png": (20, 10), "misile2.png": (20, 10), "Hp_Bar_Energy.png": (150, 14),
    "Mp_Bar_Energy.png": (140, 14), "mana_btn.png": (60, 60), "Path_spot.png": (16, 16),
    "undead1_hp_bg.png": (40, 6), "undead1_hp_bar.png": (38, 4), "undead2_hp_bg.png": (70, 8),
    "undead2_hp_bar.png": (68, 6), "L_GameResult_Post_Bg.png": (120, 44), "Best.png": (80, 40),
    "fireeffact.png": (40, 40), "ice.png": (60, 60), "elf1_bow.png": (40, 10), "Bow.png": (40, 10),
    "BG4_Moon.png": (100, 100), "BG7_Mountain2.png": (394, 200), "BG8_Sky.png": (394, 430),
    "BG11_mountain_2.png": (394, 200), "Miss.png": (40, 30), "ManGameGuide.png": (300, 60),
    "m_portal.png": (80, 100), "m_portal_ques.png": (30, 40), "ball_01.png": (20, 20),
    "m_plain_basic.png": (120, 60), "defence.png": (30, 30), "Blackholl.png": (150, 150),
    "Stopwatch_b.png": (100, 100), "Stopwatch_s.png": (80, 80), "Stopwatch_f.png": (80, 80),
    "God01.png": (100, 120), "God02.png": (100, 120), "God_Cloud.png": (140, 60),
    "Big_sword.png": (160, 60), "snow.png": (16, 16), "flower.png": (16, 16), "fire.png": (12, 12),
    "BlackBg.png": (394, 700), "Energy_Empty.png": (11, 16),
    # Sizes the placements imply. The gem bar ends 3 points before the share
    # button (308).
    "JewellyBar.png": (110, 36),
    # The panels cover the screen but leave the top bar's strip (36 points)
    # open, so the balances stay in sight.
    "Up_Bg_Popup.png": (394, 700, "opentop"), "Up_Bg_Popup_workers.png": (394, 700, "opentop"),
    "Up_Bg_Popup_Shop.png": (394, 700, "opentop"), "Knight_Bg_Popup.png": (394, 700, "opentop"),
    "Magic_Bg_Popup.png": (394, 700, "opentop"), "MiniGame_Bg_Popup.png": (394, 700, "opentop"),
    # The deck: the weapon button sits 3 points above the row of the two half
    # buttons (y h + 113 against row y 110), as high as they, and below the
    # speed toggles at y 182; the mine button (x weapon width + 31) ends at
    # 391 like the top-right button; the weapon label centres in the part
    # right of the portrait.
    "main_btn_s.png": (180, 48), "main_btn_half.png": (90, 48),
    # A pair of buttons 13 (menu popup) or 20 (consent) points apart inside
    # a 330 or 300 point panel.
    "Android_Achieve_btn.png": (150, 44), "Android_Rank_btn.png": (150, 44),
    "Android_cloud_up_btn.png": (150, 44), "Android_cloud_down_btn.png": (150, 44),
    "Company_Bt.png": (120, 36),
    # The pause panel centres review, game icon and more games as wide as the
    # sound switch, review and more games: review is as wide as the switch.
    "Review_Bt.png": (60, 60), "Moregame_Bt.png": (60, 60),
    # Mine rows are 90 high: the gold box sits at centred - 2; ten dwarves
    # overlapping by 5 fill a 345 point block; the video icon stands 4 below
    # the top of a 44 point button.
    "gold_box.png": (205, 80), "Video_icon.png": (36, 36),
    # The shine turns on a gem scaled 0.65, placed by its own half size.
    "ax_Bright.png": (16, 16),
}

# Name patterns, first match wins.
PATTERNS = [
    (r"^Undead\d+_", (50, 64)),
    (r"^Big_Undead\d+_", (96, 110)),
    (r"^Large_Undead\d+_", (140, 150)),
    (r"^BlackGirl_", (64, 90)),
    (r"^F\d_man_", (64, 76)),
    (r"^F\d_woman_", (56, 76)),
    (r"^F\d_ShortEffect_|^F8_Effect\d", (60, 50)),
    (r"^F\d_LongEffect_", (100, 60)),
    (r"^F\d\.png$", (80, 80)),
    (r"^Magic_wand\d", (80, 80)),
    (r"^Magic_circle_", (120, 60)),
    (r"^portal\d", (100, 130)),
    (r"^Cadle_", (10, 22)),
    (r"^Android_", (200, 44)),
    # Portraits stand at x 2 (rows) or 13 (talk box) before texts at 50 or 61.
    (r"_Front\.png$", (48, 48)),
    (r"^block_(ad_)?Bt|^block_Half", (90, 44)),
    (r"^(Store_Dia|Store_MagicDia|double_icon|mana_icon|event_icon|Video_icon|mini_coming_icon|"
     r"WoMan_mini_icon|Man_mini_icon|glov2|ic_launcher)\.png$", (60, 60)),
    (r"^Magic_Skill_", (60, 60)),
    (r"^Magic_Ball_", (40, 40)),
    (r"^Cmd_(Left|Up|Right|Down|Do)", (70, 70)),
    (r"^treasure_", (100, 80)),
    (r"^G?_?dworfS_", (38, 38)),
    (r"^coin_", (20, 20)),
    (r"^G?_?WWorker_", (40, 50)),
    (r"^destroy_ani", (60, 60)),
    (r"^destroy2_ani", (100, 100)),
    (r"^(Left|Right)_Atk_Bt|^Jump_btn", (120, 80)),
    (r"^m_portal_\d", (80, 100)),
    (r"^confuse\d", (30, 20)),
    (r"^defanceman_", (60, 70)),
    (r"^ball_\d", (20, 20)),
    (r"^m_plain\d", (40, 40)),
    (r"^spear_man", (70, 80)),
    (r"^die_(m_)?icon", (30, 30)),
    (r"^m_circle_", (80, 80)),
    (r"^Dog0\d_", (60, 50)),
    (r"^Dog_circle_", (90, 90)),
    (r"^rice_", (40, 50)),
    (r"^UFO_Light_", (80, 200)),
    (r"^UFO_", (100, 50)),
    (r"^Ninja_", (50, 60)),
    (r"^God_animal", (40, 40)),
    (r"^Hero_Run_Bg", (60, 40)),
    (r"^Dragon_M_", (100, 90)),
    (r"^Robot_M_", (70, 90)),
    (r"^FireBall\d", (50, 40)),
    (r"^wind\d", (100, 100)),
    (r"^thunder\d", (120, 160)),
    (r"^s_thunder\d", (30, 60)),
    (r"^ice_(\d|Bright)", (220, 160)),
    (r"^dragon_fire", (220, 100)),
    (r"^dragon_0", (200, 150)),
    (r"^comet\d", (40, 40)),
    (r"^Sword\d", (40, 16)),
    (r"^devil_star", (120, 120)),
    (r"^blackholl\d", (160, 160)),
    (r"^Work_Bg_White", (345, 20)),
    (r"^Work_(Bg_\d+|Block)", (345, 110)),
    (r"^Energy_(Yellow|Green|Blue|Red|Black)", (11, 16)),
    (r"^CooTime_Cover", (85, 85)),
]

# Heights for hints that give only the width, by name.
HEIGHT_FOR_WIDTH = [
    (r"^BG\d+_(Sky|wall)", 430),
    (r"^BG\d+_ground", 70),
    (r"^BG\d+_Wave", 60),
    (r"^BG\d+_", 220),
    (r"_Bt(_t)?\.png$|_Bt_t\.png$", None),  # square buttons: height = width
    (r"^block", 90),
    (r"^weapon_item", 80),
    (r"^Hp_Bar|^Mp_Bar", 22),
    (r"^Board", 40),
    (r"^Path", 12),
    (r"^(ori|double)_btn", None),
]

ROLE_DEFAULTS = [
    ("panel background", (394, 700)),
    ("background", (394, 700)),
    ("button", (90, 44)),
    ("portrait", (80, 80)),
    ("badge", (20, 20)),
    ("marker", (30, 30)),
    ("cover", (90, 44)),
    ("label background", (200, 40)),
    ("balloon", (140, 44)),
    ("hero frame", (60, 72)),
    ("enemy frame", (50, 64)),
    ("helper frame", (60, 64)),
    ("helper figure", (60, 64)),
    ("icon frame", (80, 70)),
    ("icon / effect", (20, 20)),
    ("effect frame", (50, 50)),
    ("effect", (50, 50)),
    ("frame", (50, 50)),
    ("particle texture", (16, 16)),
    ("panel", (300, 300)),
    ("row background", (345, 90)),
    ("gauge block", (11, 16)),
    ("bar fill", (150, 12)),
    ("bar", (150, 16)),
    ("slot", (40, 40)),
    ("overlay", SCREEN),
    ("touch blocker", SCREEN),
    ("icon", (40, 40)),
    ("logo", (280, 140)),
]


def pressed_base(name):
    """The normal image of a pressed ("_t") button image, or None."""
    for a, b in (("_t.png", ".png"), ("_Btn_t_", "_Btn_")):
        if a in name:
            return name.replace(a, b, 1)
    return None


def size_for(name, role, hint):
    if name in NAMED:
        v = NAMED[name]
        return (v[0], v[1]), (v[2] if len(v) > 2 else "solid")
    m = re.match(r"^~?(\d+)x(\d+)$", hint)
    if m:
        return (int(m.group(1)), int(m.group(2))), "solid"
    for pat, wh in PATTERNS:
        if re.search(pat, name):
            return wh, "solid"
    m = re.match(r"^~?(\d+)x\?$", hint)
    if m:
        w = int(m.group(1))
        for pat, h in HEIGHT_FOR_WIDTH:
            if re.search(pat, name):
                return (w, h if h is not None else w), "solid"
        return (w, w), "solid"
    for key, wh in ROLE_DEFAULTS:
        if role.startswith(key):
            return wh, "solid"
    return (40, 40), "solid"


def main():
    default_src = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "assets",
                               "art-inventory.txt")
    src = sys.argv[1] if len(sys.argv) > 1 else default_src
    dst = sys.argv[2] if len(sys.argv) > 2 else "assets/images.tsv"
    entries = []
    with open(src, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 3 or not parts[0].endswith(".png"):
                continue
            entries.append((parts[0], parts[1], parts[2].strip()))
    sizes = {}
    looks = {}
    for name, role, hint in entries:
        sizes[name], looks[name] = size_for(name, role, hint)
    # A pressed image has its normal image's size unless given its own.
    for name, role, hint in entries:
        base = pressed_base(name)
        if base in sizes and name not in NAMED and not re.match(r"^~?\d+x\d+$", hint):
            sizes[name] = sizes[base]
    seen = set()
    with open(dst, "w", encoding="utf-8") as out:
        out.write("# Placeholder art: every image name the game asks for, its size in pixels at the \"hd\"\n")
        out.write("# scale (2 x design points) and its look (solid: flat colour; clear: transparent;\n")
        out.write("# frame: transparent with a border; dim: half-transparent black; white;\n")
        out.write("# opentop: solid below a transparent strip of 36 points along the top).\n")
        out.write("# Made by tools/make_images_tsv.py; change the rules there, not this file.\n")
        out.write("name\twidth\theight\tlook\n")
        for name, _, _ in entries:
            if name in seen:
                continue
            seen.add(name)
            w, h = sizes[name]
            out.write(f"{name}\t{w * SCALE}\t{h * SCALE}\t{looks[name]}\n")
    print(f"{len(seen)} images -> {dst}")


if __name__ == "__main__":
    main()
