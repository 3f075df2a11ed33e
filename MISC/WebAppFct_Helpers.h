#ifndef WEBAPPFCT_HELPERS_H
#define WEBAPPFCT_HELPERS_H

// Paths handed over by the web application. Stateless, callable from any thread.

#include <QString>

// The web bundle folder, relative to the session folder.
extern QString const WEBAPP_BUNDLE_FOLDER; // "QV_APPS/webapp-bundle/"

// A relative path (an empty one included) is taken under the web bundle
// folder exactly as it came ("." and ".." stay); an absolute path comes back
// unchanged.
QString WebAppFct_GetRealPath(QString const &Path);

// The path with its existing part canonicalised (links resolved) and the rest
// cleaned lexically, relative paths taken from the current directory; empty
// when the path runs through a dangling link.
QString WebAppFct_ResolvePath(QString const &Path);

// True when Path, resolved as above, is Folder or lies below it (Folder
// resolved the same way). Empty paths and dangling links are never inside.
bool WebAppFct_IsPathInside(QString const &Path, QString const &Folder);

#endif
