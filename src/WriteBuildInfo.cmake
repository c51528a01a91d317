# Writes the build's own facts (BuildInfo.cpp) from IN to OUT. The build runs it when a file of
# the program has changed, so the moment is that of the build, and an unchanged tree rebuilds
# and relinks nothing.
string(TIMESTAMP TARNWICK_BUILD_EPOCH "%s" UTC)
configure_file(${IN} ${OUT} @ONLY)
