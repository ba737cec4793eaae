#pragma once

#include <QColor>
#include <QString>
#include <optional>

class QWidget;

// Short messages floating over the current window: information in the theme's colours, errors
// in red (also a failure passed as information: "Erreur …", "Exception …", "Échec …"), successes in
// green. They close by themselves; a click closes one sooner. Text is shown
// as plain text, trimmed; an empty message shows nothing. A new message takes the place of those
// still shown, except errors, which stack upwards and stay their time; the same text is never shown
// twice at once.
// Without a window of their own they go to the root navigator's; before any screen is shown they
// only leave a log line.
namespace Avis {
enum class Longueur { Courte, Longue };  // 3 s, 5 s
inline constexpr int kDureeCourteMs = 3000;
inline constexpr int kDureeLongueMs = 5000;
// A banner on the given fill (the theme's information colours when none).
void toast(const QString& texte, Longueur longueur = Longueur::Courte, std::optional<QColor> fond = {},
           QWidget* fenetre = nullptr);
void info(const QString& texte, int dureeMs = kDureeLongueMs, QWidget* fenetre = nullptr);
// Always on theme::kRougeErreur.
void erreur(const QString& texte, int dureeMs = kDureeLongueMs, QWidget* fenetre = nullptr);
void succes(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
// A warning that is not an error, in orange.
void attention(const QString& texte, int dureeMs = 3000, QWidget* fenetre = nullptr);
// New spots for the messages of a window (a sheet opened or closed over it).
void replacer(QWidget* fenetre);
// The last message shown (tests read it).
QString dernier();
}  // namespace Avis
