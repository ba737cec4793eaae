#pragma once

#include <qcoro/qcorotask.h>
#include <QDialog>
#include <QList>
#include <functional>

#include "core/registre_sync.h"

class Anneau;
class QLabel;
class QProgressBar;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

// Runs one push pass (or the given launcher) and shows it table by table; once over, a table that
// failed, had refusals or was cancelled can be sent again. Completes when the dialog closes; the
// pass itself goes on unless "Annuler" asked it to stop.
QCoro::Task<> montrerDialogueEnvoiSync(QWidget* contexte, std::function<QCoro::Task<>()> lanceur = {});

class SyncEnvoiProgressDialog : public QDialog {
  Q_OBJECT
 public:
  explicit SyncEnvoiProgressDialog(std::function<QCoro::Task<>()> lanceur, QWidget* parent = nullptr);

  bool passeVue() const { return _passeVue; }
  bool fini() const { return _fini; }
  // How a table's outcome text is shown, in the order the classes are tested.
  enum class Issue { Aucune, Annule, Erreur, Rejet, AJour, Envoye };
  static Issue classer(const std::optional<QString>& texte);
  static bool offreRelance(Issue issue);

 private:
  struct Ligne {
    FicheSync entree;
    QWidget* widget = nullptr;
    QLabel* icone = nullptr;
    Anneau* anneau = nullptr;
    QLabel* issue = nullptr;
    QToolButton* relance = nullptr;
  };
  void surStatut();
  void redessiner();
  void construireLignes();

  QList<FicheSync> _tables;
  QList<Ligne> _lignes;
  bool _passeVue = false;
  bool _fini = false;
  QProgressBar* _barre;
  QLabel* _legende;
  QVBoxLayout* _zoneLignes;
  QPushButton* _fermer;
  QPushButton* _annuler;
  QPushButton* _reduire;
};

// The small pulsing green dot of the branches' status footer: its opacity goes from 0.3 to 1 and back,
// each way in one second, for as long as it is shown.
class PulseDot : public QWidget {
  Q_OBJECT
 public:
  explicit PulseDot(QWidget* parent = nullptr);
  QSize sizeHint() const override { return {8, 8}; }
  qreal opacite() const { return _opacite; }
  bool anime() const;

 protected:
  void paintEvent(QPaintEvent*) override;
  void showEvent(QShowEvent*) override;
  void hideEvent(QHideEvent*) override;

 private:
  qreal _opacite = 0.3;
  QVariantAnimation* _animation;
};
