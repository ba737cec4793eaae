#pragma once

#include <qcoro/qcorotask.h>
#include <QWidget>

#include "guide/contact_meruva.h"

class BoutonOccupe;
class QButtonGroup;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QStackedWidget;

// Calling, writing on WhatsApp or mailing the maker, with the details the account server gives.
class _NousJoindre : public QWidget {
 public:
  explicit _NousJoindre(QWidget* parent = nullptr);
  const contactMeruva::Coordonnees& coordonnees() const { return _c; }

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  QCoro::Task<> _lire();
  void _ouvrir(const QUrl& lien);
  contactMeruva::Coordonnees _c;
  bool _luDemande = false;
};

// A request to the maker (a problem, a purchase, an idea) that becomes a ticket at the help server.
class DemandeAssistanceScreen : public QWidget {
 public:
  explicit DemandeAssistanceScreen(QWidget* parent = nullptr);
  QString tu() const { return _tu; }
  QString numeroTicket() const { return _numero; }
  QString nature() const { return _nature; }

 private:
  QCoro::Task<> _envoyer();
  void _dire(const QString& message);
  void _choisirNature(int i);
  void _montrerEnvoi(bool oui);

  QString _nature = QStringLiteral("assistance");
  QString _tu;
  QString _numero;
  bool _envoi = false;
  QStackedWidget* _vues = nullptr;
  QLabel* _indice = nullptr;
  QPlainTextEdit* _message = nullptr;
  QLabel* _compteur = nullptr;
  BoutonOccupe* _envoyerBtn = nullptr;
  QProgressBar* _progression = nullptr;
  QLabel* _confirmation = nullptr;
};
