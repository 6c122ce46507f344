# The web game in Debian's Chromium, driven by playwright-core from web/test (./x web
# installs it), over build/web as ./x serve would serve it.
if(TARGET web_page)
  add_test(NAME web.browser COMMAND node --test ${PROJECT_SOURCE_DIR}/web/test/browser.test.mjs)
  set_tests_properties(web.browser PROPERTIES LABELS web TIMEOUT 900 RUN_SERIAL ON)
  # The page's recordings are replayed by this build's runner, which rounds as the page does.
  if(TARGET strikepoint-sim)
    set_property(TEST web.browser PROPERTY ENVIRONMENT "SP_WEB_SIM=$<TARGET_FILE:strikepoint-sim>"
                 "SP_NAV_DIR=${SP_WEB_NAV_DIR}")
  endif()
endif()
