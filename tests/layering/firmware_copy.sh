# Sourced by the planted tests: copy_firmware ROOT DEST copies the C and C++ sources of the
# firmware's top-level folders under ROOT into DEST (made here), keeping their paths.
firmware_folders="base NUCLEUS drivers QNV5 FSDB MsgRouter BRISVEL VOZarod usb UIFramework Apps Startup SerialKeyServer"
copy_firmware() {
  mkdir "$2" || return 2
  (cd "$1" && for d in $firmware_folders; do [ -d "$d" ] && echo "$d"; done |
    xargs find | grep -E '\.(h|hpp|c|cpp)$' | tar -cf - -T -) | (cd "$2" && tar -xf -)
}
