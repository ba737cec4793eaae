#pragma once

#include <qcoro/qcorotask.h>

#include <QByteArray>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

#include "impression/ticket_en_attente.h"

class Anneau;
class BoutonOccupe;
class QLabel;
class QPushButton;

// The screen every sale ends on: prints, saves or shares the receipt named by the hand-over
// preferences, and meanwhile pushes the day's new rows to the account server.
class ImprimerScreen : public QWidget {
  Q_OBJECT
 public:
  explicit ImprimerScreen(QWidget* parent = nullptr);
  ~ImprimerScreen() override;

  bool envoiEnCours() const { return _envoi; }
  bool travailEnCours() const { return _travail; }
  // Ends when the opening sends are over (tests and measures).
  bool envoisFinis() const { return _envoisFinis; }
  // How many receipts the print actions have built.
  int constructions() const { return _constructions; }

  QCoro::Task<> chargerSecteur();
  void chargerLogoEntreprise();
  QCoro::Task<> montrerImpression();
  QCoro::Task<> imprimerThermique();
  QCoro::Task<> imprimerA4();
  QCoro::Task<> enregistrerPdf();
  QCoro::Task<> partagerLePdf();
  static std::optional<TicketAProteger> ticketAProteger();

 Q_SIGNALS:
  void envoisTermines();

 protected:
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QCoro::Task<> imprimer(bool thermique);
  static QCoro::Task<QByteArray> recuUneFois(std::shared_ptr<std::optional<QByteArray>> fait, QByteArray logo,
                                             bool thermique, bool pageUnique, QPointer<ImprimerScreen> self);
  void majEtat();
  void retourSecteur();
  void placerAnneau();
  void demarrerEnvois();

  QString _secteur;
  QString _facture;
  QString _client;
  QString _reseauLocal;
  QString _internetOnly = QStringLiteral("non");
  QByteArray _logo;
  bool _envoi = true;
  bool _travail = false;
  bool _envoisFinis = false;
  bool _dialogueOuvert = false;
  bool _envoisDemarres = false;
  int _constructions = 0;

  QLabel* _sousTitre;
  QLabel* _image;
  QPushButton* _imprimer;
  BoutonOccupe* _envoyer;
  QPushButton* _retour;
  Anneau* _anneau;
};
