#!/usr/bin/env bash
# Builds the sample game's data folder from samples/demo:
# build-sample.sh <build folder> <output folder>. See build-game.sh, which
# does the packages for any game's sources. The sample's mesh chunks are
# written first by kvmesh from their text form (meshes/*.mesh to .kvms, in a
# copy of the sources, so nothing is written into the source tree). Beside
# the packages the sample gets game-portrait.ini, the portrait variant of its
# game.ini, and game-effects.ini, its variant with bloom and depth of field;
# build-game.sh gives it the default hardware cursor, cursor/pointer.png.
# kvimage also writes the textures the frame shows: a DDS with its mip
# levels, a JPEG with a PNG alpha and a run of four frames (packed from
# textures/), a PNG alone (an alpha, packed from masks/), and the loose
# external textures in .texture/default/ beside the game: splash_screen.dds,
# the splash it shows while it starts, and badge.png.
# kvsound writes the sounds as Ogg Vorbis: music that streams (longer than
# its channel's 10 s buffer), an ambient loop, three clicks and a mono voice;
# kvmovie writes the looping lighthouse movie (Ogg Theora), whose companion
# is the ambient sound of its name. kvscene compiles the scenes (the quay,
# "lighthouse", and its lamp room, "lamproom"):
# their placements (scenes/*.txt to .ms4), their light sets (lighting/*.txt to
# .ls), its sky (sky/*.txt to .sky), its waypoints (waypoints/*.txt, a
# plain description, to the pose text form and that to .wp), its sprite
# models (sprites/*.txt, plain descriptions, to .sprite), its rain map
# (rain/*.txt, a height field, to .rain and .raindata) and the lamp's smoke
# (particles/*.txt, plain descriptions, to .effect). kvmodel writes the
# models (models/*.model, descriptions of primitive shapes, to .mh4 and
# .mx4): the keeper, a crate, the sea, the quay, the lantern, the tower's
# door and the lamp on its stairs. kvanim writes the keeper's animations
# (anims/*.txt to .ani4: his walk, idle and look), the tracker maps
# (anims/*.amap.txt to .amap: the keeper's own and "default", the map of
# every model without one) and his animation rules (anims/*.adb.txt to
# .adb). kvquest compiles the quests (quests/*.txt to .quest): the
# lighthouse quest and the shared one. kvactions compiles the scene's screen
# actions (actions/<scene>.txt to .as): the screen "desk" with its drawer, a
# hotspot, and a letter tied to the desk sprite's element "letter".
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?build folder}
out=${2:?output folder}
for program in kvmesh kvimage kvsound kvmovie kvscene kvmodel kvanim kvphys kvgrid kvquest kvactions; do
  if [ ! -x "$build/tools/$program/$program" ]; then
    echo "build-sample.sh: $build/tools/$program/$program is not built (scripts/build.sh release $program)" >&2
    exit 1
  fi
done
sources=$(mktemp -d)
trap 'rm -rf "$sources"' EXIT
cp -r "$root/samples/demo/." "$sources"
for mesh in "$sources"/meshes/*.mesh; do
  "$build/tools/kvmesh/kvmesh" "$mesh" "${mesh%.mesh}.kvms"
done
kvscene="$build/tools/kvscene/kvscene"
for scene in "$sources"/scenes/*.txt; do
  "$kvscene" scene "$scene" "${scene%.txt}.ms4"
done
for lightset in "$sources"/lighting/*.txt; do
  "$kvscene" lightset "$lightset" "${lightset%.txt}.ls"
done
for sky in "$sources"/sky/*.txt; do
  "$kvscene" sky "$sky" "${sky%.txt}.sky"
done
for waypoints in "$sources"/waypoints/*.txt; do
  "$kvscene" posetext "$waypoints" "${waypoints%.txt}.posetext"
  "$kvscene" waypoints "${waypoints%.txt}.posetext" "${waypoints%.txt}.wp"
done
for sprite in "$sources"/sprites/*.txt; do
  "$kvscene" sprite "$sprite" "${sprite%.txt}.sprite"
done
for rain in "$sources"/rain/*.txt; do
  "$kvscene" rain "$rain" "${rain%.txt}.rain"
done
for effect in "$sources"/particles/*.txt; do
  "$kvscene" effect "$effect" "${effect%.txt}.effect"
done
# The scenes' path grids: grids/<scene>.txt, floor plans, to grid_<scene>.grid.
for plan in "$sources"/grids/*.txt; do
  "$build/tools/kvgrid/kvgrid" build "$plan" "$(dirname "$plan")/grid_$(basename "${plan%.txt}").grid"
done
# The quests: quests/*.txt, their text form, to .quest.
for quest in "$sources"/quests/*.txt; do
  "$build/tools/kvquest/kvquest" build "$quest" "${quest%.txt}.quest"
done
# The scenes' screen actions: actions/<scene>.txt to <scene>.as.
for screens in "$sources"/actions/*.txt; do
  "$build/tools/kvactions/kvactions" "$screens" "${screens%.txt}.as"
done
for model in "$sources"/models/*.model; do
  "$build/tools/kvmodel/kvmodel" "$model" "${model%.model}.mh4"
done
for source in "$sources"/anims/*.txt; do
  case "$source" in
    *.amap.txt) "$build/tools/kvanim/kvanim" "$source" "${source%.txt}" ;;
    *.adb.txt) "$build/tools/kvanim/kvanim" "$source" "${source%.txt}" ;;
    # A lip-sync track from its .trk text.
    *.trk.txt) "$build/tools/kvanim/kvanim" "$source" "${source%.trk.txt}.lip" ;;
    *) "$build/tools/kvanim/kvanim" "$source" "${source%.txt}.ani4" ;;
  esac
done
# The dialog's voice "keeper\hello" (dialogs/keeper.txt) is the keeper's line
# again, from a subfolder: the packages name anims/keeper/hello.lip and
# voice/keeper/hello.ogg "keeper\hello"; voice.lua says "keeper_hello".
mkdir -p "$sources/anims/keeper"
cp "$sources/anims/keeper_hello.lip" "$sources/anims/keeper/hello.lip"
# The keeper's body (physics/*.txt, a list of actors and joints) as a
# physics engine would take it (.fh4 and .fx4), read back by kvphys dump;
# the game packs and reads none, having no physics engine.
for body in "$sources"/physics/*.txt; do
  "$build/tools/kvphys/kvphys" build "$body" "${body%.txt}"
  "$build/tools/kvphys/kvphys" dump "${body%.txt}" > "${body%.txt}.xml"
done
kvimage="$build/tools/kvimage/kvimage"
kvsound="$build/tools/kvsound/kvsound"
"$kvsound" music "$sources/music/theme.ogg" 12
"$kvsound" ambient "$sources/ambient/waves_loop.ogg" 4
for variant in 1 2 3; do
  "$kvsound" click "$sources/effect/click0$variant.ogg" "$variant"
done
# The keeper's footsteps: his walk asks for "fs_default(male)l_##" and
# "fs_default(male)r_##", two soft taps a foot, picked at random.
for foot in l r; do
  for variant in 1 2; do
    "$kvsound" click "$sources/effect/fs_default(male)${foot}_0$variant.ogg" "$variant"
  done
done
"$kvsound" voice "$sources/voice/keeper_hello.ogg" 2
mkdir -p "$sources/voice/keeper"
cp "$sources/voice/keeper_hello.ogg" "$sources/voice/keeper/hello.ogg"
# The lighthouse movie (a 4:2:0 Theora clip) and its companion ambient sound.
"$build/tools/kvmovie/kvmovie" lighthouse "$sources/movie/lighthouse_loop.ogv" 64 48 30
"$kvsound" ambient "$sources/ambient/lighthouse_loop.ogg" 3
"$kvimage" quadrants 256 256 "$sources/textures/preview_dds.dds"
"$kvimage" quadrants 256 256 "$sources/textures/preview_photo.jpg"
"$kvimage" quadrants 256 256 "$sources/textures/preview_photo.png"
"$kvimage" quadrants 128 128 "$sources/masks/preview_alpha.png"
"$kvimage" frames 4 64 "$sources/textures/preview_frames.dds"
# The models in a lit material wear the test cards too, and such a material
# asks for its texture's normal map: flat ones for both.
"$kvimage" solid 64 64 808080FF "$sources/textures/preview_dds-n2.dds"
"$kvimage" solid 64 64 808080FF "$sources/textures/preview_photo-n2.dds"
# The cube's material: a strip of four frames side by side, its specular
# map and its flat normal map; and the sea's water.
"$kvimage" quadrants 256 64 "$sources/textures/cube_strip#h4x2.dds"
"$kvimage" solid 64 16 FF808080 "$sources/textures/cube_strip#h4x2-s.dds"
"$kvimage" solid 64 16 808080FF "$sources/textures/cube_strip#h4x2-n2.dds"
"$kvimage" solid 64 64 C02060A0 "$sources/textures/sea_water.dds"
# The tower's door, a wood that darkens towards its foot, with a flat normal
# map, and the stairs' lamp, a bright card of four colours.
"$kvimage" gradient 32 128 FF9A6A3C FF6A4424 "$sources/textures/door_wood.dds"
"$kvimage" solid 32 128 808080FF "$sources/textures/door_wood-n2.dds"
"$kvimage" quadrants 64 64 "$sources/textures/stair_lamp_glow.dds" --opaque
# The adventure's inventory: the bag icon it opens from and the pictures of
# the items carried (a slot shows them small, the close-up large).
"$kvimage" item bag 64 "$sources/textures/inv_bag.dds"
"$kvimage" item oil_can 128 "$sources/textures/inv_oil_can.dds"
# The lamp room's stone, grey darkening towards the foot, with its flat
# normal map, and the beacon's flame, a warm solid colour, with its own.
"$kvimage" gradient 64 64 FF8E8C86 FF5C5A54 "$sources/textures/lamproom_stone.dds"
"$kvimage" solid 64 64 808080FF "$sources/textures/lamproom_stone-n2.dds"
"$kvimage" solid 32 32 FFFFD27A "$sources/textures/beacon_glow.dds"
"$kvimage" solid 32 32 808080FF "$sources/textures/beacon_glow-n2.dds"
# The renderer's own water maps: the shader passes' wave and normal maps and
# the fixed pipeline's animated layers (water_ls_x0000.dds ...).
"$kvimage" quadrants 64 64 "$sources/textures/water20_wave.dds"
"$kvimage" solid 64 64 808080FF "$sources/textures/water20_normal.dds"
"$kvimage" frames 4 64 "$sources/textures/water_ls_x.dds"
# The sky's layers, near white so the dome shows the sky record's colours:
# the sky picture a soft gradient that repeats without a seam (the dome's
# coordinates wrap) with a seeded field of stars in its alpha, which the
# night's star colour lights; the clouds and the fog covering half and three
# quarters of it, and the rain.
"$kvimage" gradient 256 256 00FFFFFF 00C8D4E8 "$sources/textures/sky_main.dds" --tiling --stars 700 1954
"$kvimage" solid 64 64 80FFFFFF "$sources/textures/sky_clouds.dds"
"$kvimage" solid 64 64 C0FFFFFF "$sources/textures/sky_fog.dds"
"$kvimage" solid 64 64 FFFFFFFF "$sources/textures/sky_rain.dds"
# The rain's drops (four columns of streaks) and ripples, white: the rain
# setup's colours tint them.
"$kvimage" solid 64 64 C0FFFFFF "$sources/textures/p_liquid_splat.dds"
"$kvimage" solid 32 32 80FFFFFF "$sources/textures/p_spark_tail.dds"
# The files beside the game: its own splash, and a loose picture that the
# scripts import themselves (world:importExternalTexture); the cursor is the
# default one build-game.sh gives every game without its own.
"$kvimage" solid 256 256 FF3A6EA5 "$sources/.texture/default/splash_screen.dds"
"$kvimage" quadrants 64 64 "$sources/.texture/default/badge.png"
# The 2D text's "console" font: DejaVu Sans (fonts-dejavu-core) rasterized
# by kvfont into its header (fonts/) and its atlas, white with the glyphs'
# coverage as alpha: a PNG alone, packed with the masks under the font's name.
kvfont="$build/tools/kvfont/kvfont"
[ -x "$kvfont" ] || { echo "build-sample.sh: $kvfont is not built (scripts/build.sh release kvfont)" >&2; exit 1; }
mkdir -p "$sources/fonts"
"$kvfont" --ttf /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 24 --ranges 32-126,160-255,1024-1119 \
  --name console --png "$sources/masks/console.png" "$sources/fonts/console.font4"
# The keeper's dialog: dialogs/*.txt, the text form, to .dlg by kvdlg, with
# its XML dump read back beside it (not packed).
kvdlg="$build/tools/kvdlg/kvdlg"
[ -x "$kvdlg" ] || { echo "build-sample.sh: $kvdlg is not built (scripts/build.sh release kvdlg)" >&2; exit 1; }
for dialog in "$sources"/dialogs/*.txt; do
  "$kvdlg" build "$dialog" "${dialog%.txt}.dlg"
  "$kvdlg" xml "${dialog%.txt}.dlg" "${dialog%.txt}.dlg.xml"
done
"$root/scripts/build-game.sh" --build "$build" "$sources" "$out"
cp "$root/samples/demo/game-portrait.ini" "$out/game-portrait.ini"
cp "$root/samples/demo/game-effects.ini" "$out/game-effects.ini"
# The guide book, which scripts open by name from the game's folder.
cp "$root/samples/demo/guide/keeper.xml" "$out/keeper.xml"
