#pragma once
// Timing marks in the log. Main loop thread only.

// Logs "<text> ------> time = <ms> interval = <ms since the previous mark, 0 for the first>".
void pfSetTimeRecordPoint(const char* text);
