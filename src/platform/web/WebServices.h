#pragma once
// The browser's side of the platform services, swapped in when the app runs in a page: the gallery
// pick and the camera shot through a file input opened from the user's tap, album saves offered as
// downloads named like the album file, sharing through the Web Share API with files (a download
// where the browser has none), links through the browser, the language from navigator.language, and
// every write to the data folder copied to IndexedDB at once.

namespace gz {

struct Services;

void useBrowserServices(Services& services);
// A short line at the bottom of the page, in the app's language.
void showPageToast(const char* polishText, const char* otherText);

}  // namespace gz
