#pragma once

class QCoreApplication;

// Loads Qt's own translations for the program's locale, so the toolkit's texts
// (file dialog, message-box buttons, context menus) read in Portuguese. Looks in
// Qt's translations folder, then in a "translations" folder beside the program (a
// deployed Windows folder). Returns false when no catalogue was found; the
// toolkit then speaks English and the program goes on.
bool installToolkitTranslations(QCoreApplication &app);
