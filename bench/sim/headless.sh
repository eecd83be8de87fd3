# phonesim's options for a run nobody watches: the data folder and the first port's log in
# $work, no second port, no screen and no sound. A script that has no work folder of its own yet
# gets one here, removed on exit.
if [ -z "${work:-}" ]; then
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
headless=(--data "$work/data" --uart0 "file:$work/uart0.txt" --uart1 none --display none --audio none)
