# Copies the generated parser IN to OUT with the token-reading trace line
# left open, so that "Next token is ..." follows it on the same line.
file(READ ${IN} text)
string(REPLACE "\"Reading a token\\n\"" "\"Reading a token: \"" text "${text}")
file(WRITE ${OUT} "${text}")
