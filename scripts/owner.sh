# Sourced by the scripts that write into the clone (setup, build, test, run,
# package, fuzz, format, test-debian-node): run as root in a clone another user
# owns (sudo scripts/test in a user's clone), what the run made or changed
# there is given back to the clone's owner when it ends, so that the owner's
# own run takes over (root's build/ and webapp/node_modules left root-owned
# made the owner's CMake fail on build/CMakeCache.txt). The outermost script
# of a run does it, once; a script with an EXIT trap of its own calls
# drx_owner_give_back from it.
#   drx_owner_init TOP
drx_owner_init() {
  DRX_OWNER_TOP=$1
  DRX_OWNER_MINE=
  [ "$(id -u)" -eq 0 ] && [ -z "${DRX_OWNER_OF_CLONE:-}" ] || return 0
  local owner
  owner=$(stat -c %u:%g "$DRX_OWNER_TOP")
  [ "${owner%%:*}" != 0 ] || return 0
  export DRX_OWNER_OF_CLONE=$owner
  DRX_OWNER_MINE=1
  trap drx_owner_give_back EXIT
}

# Root's files in the clone, links themselves and nothing outside, to the owner.
drx_owner_give_back() {
  [ -n "${DRX_OWNER_MINE:-}" ] || return 0
  chown -R -h --from=0 "$DRX_OWNER_OF_CLONE" "$DRX_OWNER_TOP" ||
    echo "$(basename "$0"): could not give the files root made in $DRX_OWNER_TOP back to $DRX_OWNER_OF_CLONE" >&2
}
