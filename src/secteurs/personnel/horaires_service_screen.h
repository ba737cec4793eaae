/*
 * Declares a page that keeps the weekly hours in memory beside one tile of widgets per weekday,
 * and loads, edits and saves them through coroutines. It starts marked as loading and with saving
 * not yet allowed, so the first load has to succeed before a save can go out.
 */
#pragma once

#include <qcoro/qcorotask.h>
#include <QTime>
#include <array>

#include "secteurs/personnel/horaires_jours.h"
#include "ui/attente_page.h"

class Anneau;
class QCheckBox;
class QLabel;
class QPushButton;
class QStackedWidget;

// The branch's service hours per weekday and its tolerance; answers true after a save.
class HorairesServiceScreen : public PageReponse {
  Q_OBJECT
 public:
  explicit HorairesServiceScreen(QWidget* parent = nullptr);

  // Returns a reference into the screen: later edits show through it, and it must not outlive the
  // screen.
  const horairesService::Horaires& horaires() const { return _h; }
  bool chargement() const { return _chargement; }
  bool enregistrement() const { return _enregistrement; }

  QCoro::Task<> _init();
  QCoro::Task<> _load();
  QCoro::Task<> _save();
  QCoro::Task<> _pickHeure(int jour, QString champ);
  // Where the picker opens for a stored text: "9" at 09:00, letters at 08:00.
  static QTime heureDepart(const QString& texte);

 private:
  struct Tuile {
    // Plain pointers, null until the day's tile is built, so nothing may read through them before
    // then.
    QCheckBox* actif = nullptr;
    QWidget* heures = nullptr;
    QLabel* repos = nullptr;
    QLabel* debut = nullptr;
    QLabel* fin = nullptr;
  };
  QWidget* _buildJourTile(int jour);
  QPushButton* _heureBtn(const QString& label, QLabel** temps, const char* nom, int jour);
  QWidget* _buildToleranceCard();
  void afficher();
  void etat(int page);

  horairesService::Contexte _ctx;
  horairesService::Horaires _h;
  bool _chargement = true;
  bool _charge = false;  // a load succeeded: saving is allowed
  bool _enregistrement = false;
  int _generation = 0;
  std::array<Tuile, 7> _tuiles;
  QStackedWidget* _pile = nullptr;
  QLabel* _erreur = nullptr;
  QLabel* _tolerance = nullptr;
  QPushButton* _moins = nullptr;
  QPushButton* _plus = nullptr;
  QPushButton* _enregistrer = nullptr;
  Anneau* _anneauEnregistrer = nullptr;
};
