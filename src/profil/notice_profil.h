#pragma once

#include <QString>
#include <optional>

class QWidget;

// The short messages of the settings sections, at the bottom of the profile screen. The firm-wide
// saves give them a colour and a duration of their own; the last one is kept for the tests.
namespace noticeProfil {
enum class Ton { Defaut, Succes, Attention, Refus, Erreur };
constexpr int kDureeDefautMs = 4000;

struct Notice {
  QString texte;
  Ton ton = Ton::Defaut;
  int dureeMs = 0;
};

// The screen whose bottom shows the notices of the sections it holds; a section held by none shows
// them on its window.
void accueillir(QWidget* ecran);
// Shows nothing when `depuis` is no longer on screen.
void montrer(QWidget* depuis, const QString& texte, Ton ton = Ton::Defaut, int dureeMs = kDureeDefautMs);
Notice derniere();
// The firm's id when a run over the local products may go. Otherwise says why on `depuis` and gives
// none: no firm, or an online-only device (`internetSeul`), whose local table is never sent.
std::optional<QString> firmeTableLocale(QWidget* depuis, const QString& internetSeul);
// A firm option the server refused: its message and that the switch went back, on dark red.
void avertirRefusOption(QWidget* depuis, const QString& message);
void oublier();  // tests
}  // namespace noticeProfil
