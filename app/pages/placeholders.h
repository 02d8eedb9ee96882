// Stand-in pages: every page id without a page of its own gets one that shows the
// page's name and hosts the pages that belong under it, so that the page tree
// and navigation work before every page is built.
#pragma once

// Registers a stand-in for every id 1..21 that nothing registered; call before
// register_pages_finish.
void placeholders_register();
