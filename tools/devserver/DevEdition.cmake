# Points the bundle's edition of a developer build at the local stand-in server.
file(READ "${EDITION}" text)
string(REGEX REPLACE "\"ServerHost\": \"[^\"]*\"" "\"ServerHost\": \"https://127.0.0.1:8443\"" text "${text}")
string(REGEX REPLACE "\"Website\": \"[^\"]*\"" "\"Website\": \"https://127.0.0.1:8443\"" text "${text}")
file(WRITE "${EDITION}" "${text}")
