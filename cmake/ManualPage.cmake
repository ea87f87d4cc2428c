# The manual page, dated by the release, whatever the clock says.
divide_utc(DIVIDE_RELEASE_DATE "%Y-%m-%d" ${DIVIDE_RELEASE_EPOCH})
configure_file(man/divide.1.in divide.1 @ONLY)
