# The web game in Debian's Chromium, driven by playwright-core from web/test (./x web
# installs it), over build/web as ./x serve would serve it.
if(TARGET web_page)
  add_test(NAME web.browser COMMAND node --test ${PROJECT_SOURCE_DIR}/web/test/browser.test.mjs)
  set_tests_properties(web.browser PROPERTIES LABELS web TIMEOUT 900 RUN_SERIAL ON)
endif()
