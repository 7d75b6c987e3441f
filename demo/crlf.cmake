# Copies a text file with CR LF line ends, as the DOS text files of a database have them:
#   cmake -DSOURCE=in -DTARGET=out -P crlf.cmake
file(READ ${SOURCE} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TARGET} "${text}")
