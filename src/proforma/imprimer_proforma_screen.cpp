#include "proforma/imprimer_proforma_screen.h"

#include <QBoxLayout>
#include <QDebug>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "core/copie_travail.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/preference.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "proforma/bon_elements.h"
#include "proforma/document_proforma.h"
#include "proforma/envoi_proformas.h"
#include "ui/barre_message.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/navigateur.h"
#include "ui/partage.h"
#include "ui/theme.h"
#include "ui/voile.h"

namespace imprimerProformaScreen {
namespace {

// The document of the pro-forma named in the hand-over keys, on the given page.
QCoro::Task<QByteArray> document(FormatPdf format, QString date) {
  const EnteteProforma e = EnteteProforma::depuisPreferences();
  const FactureProforma f = co_await factureProforma::_loadProformaFacture(
      e.numero, preference::texte("idm"), preference::texte("idsuc"),
      preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui"));
  co_return documentProforma::construire(e, f, format, date);
}

ConstructeurPdf constructeur() {
  return [](FormatPdf format) {
    return imprimerProformaScreen::document(format, documentProforma::dateImpression());
  };
}

void erreur(QWidget* parent, const QString& texte) {
  auto* m = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Erreur"), texte, QMessageBox::Ok, parent);
  m->setObjectName(QStringLiteral("erreurImprimerProforma"));
  m->setTextFormat(Qt::PlainText);
  m->button(QMessageBox::Ok)->setText(QStringLiteral("OK"));
  m->setAttribute(Qt::WA_DeleteOnClose);
  m->open();
}

}  // namespace
}  // namespace imprimerProformaScreen

ImprimerProformaScreen::ImprimerProformaScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("ImprimerProformaScreen"));
  QVBoxLayout* corps = elementsBon::corpsImpression(this, QStringLiteral("ImprimerProforma"),
                                                    QStringLiteral("Impression Facture"),
                                                    QStringLiteral("texteImprimerProforma"), 16);
  _imprimer = new BoutonOccupe(QStringLiteral("Imprimer"), this);
  elementsBon::boutonImpression(corps, _imprimer, QStringLiteral("imprimerProforma"), "danger");
  corps->addSpacing(8);
  _envoyer = new BoutonOccupe(QStringLiteral("Envoyer au Client"), this);
  elementsBon::boutonImpression(corps, _envoyer, QStringLiteral("envoyerProforma"), "primaire");
  corps->addSpacing(8);
  _retour = new QPushButton(QStringLiteral("Retour"), this);
  elementsBon::boutonImpression(corps, _retour, QStringLiteral("retourImprimerProforma"), "secondaire");
  _voile = creerVoileOccupe(this);
  _voile->setObjectName(QStringLiteral("voileImprimerProforma"));
  _voile->hide();

  connect(_imprimer, &QPushButton::clicked, this,
          [this] { lancerTache(_openPrintDialog(), QStringLiteral("Pro forma : impression")); });
  connect(_envoyer, &QPushButton::clicked, this,
          [this] { lancerTache(partagerLePdf(), QStringLiteral("Pro forma : partage")); });
  connect(_retour, &QPushButton::clicked, this,
          [this] { Navigateur::de(this)->replaceAll(QStringLiteral("ProformaScreen")); });
  clavier::premierFocus(this, _imprimer);
  clavier::actionPrincipale(this, _imprimer);
  clavier::retour(this, [this] {
    if (_retour->isEnabled()) _retour->click();
  });

  // The mode is read first: the print reads the lines through it.
  _getOperationDetails();
  lancerTache(_openPrintDialog(), QStringLiteral("Pro forma : impression"));
  lancerTache(envoiProformas(), QStringLiteral("Pro forma : envoi"));
}

ImprimerProformaScreen::~ImprimerProformaScreen() = default;

void ImprimerProformaScreen::_getOperationDetails() {
  _enLigne = preference::texte("internet_only", QStringLiteral("non")) == QLatin1String("oui");
  actualiser();
}

void ImprimerProformaScreen::actualiser() {
  _imprimer->setOccupe(_occupe);
  _envoyer->setOccupe(_partage);
  _envoyer->setEnabled(!_occupe && !_partage);
  _retour->setEnabled(!_occupe);
  _voile->setGeometry(rect());
  _voile->setVisible(_occupe);
  if (_occupe) _voile->raise();
  Q_EMIT etatChange();
}

void ImprimerProformaScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _voile->setGeometry(rect());
}

QCoro::Task<> ImprimerProformaScreen::_openPrintDialog() {
  QPointer<ImprimerProformaScreen> self(this);
  try {
    co_await ImpressionRoutee::layoutPdf(imprimerProformaScreen::constructeur(), UsageImpression::document);
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Erreur impression proforma : ") + texteErreur(e);
  }
  if (self) ++_impressions;
  if (self) Q_EMIT etatChange();
}

QCoro::Task<QByteArray> ImprimerProformaScreen::_generatePdf() {
  co_return co_await imprimerProformaScreen::document(FormatPdf::a4(20), documentProforma::datePartage());
}

QString ImprimerProformaScreen::_savePdfToFile(const QByteArray& pdf) {
  // The day names the file the customer receives: a second share that day replaces the first.
  const QString chemin = copieTravail::ecrireSous(
      pdf, QStringLiteral("facture_proforma_") + horloge::maintenant().toString(formatsDate::kFichierJour) +
               QStringLiteral(".pdf"));
  if (chemin.isEmpty())
    throw ErreurMeruva(QStringLiteral("Écriture impossible : ") + copieTravail::dossier());
  return chemin;
}

QCoro::Task<> ImprimerProformaScreen::partagerLePdf() {
  if (_partage || _occupe) co_return;
  QPointer<ImprimerProformaScreen> self(this);
  _partage = true;
  actualiser();
  QByteArray pdf;
  bool construit = false;
  try {
    pdf = co_await _generatePdf();
    construit = true;
  } catch (const std::exception& e) {
    if (self) {
      const QString t = texteErreur(e);
      BarreMessage::montrer(this, QStringLiteral("Erreur lors de la génération du de la facture : ") + t,
                            4000, theme::kRougeErreur);
      imprimerProformaScreen::erreur(
          this, QStringLiteral(
                    "Une erreur s'est produite lors de la génération du fichier PDF pour la facture : ") +
                    t);
      imprimerProformaScreen::erreur(this,
                                     QStringLiteral("Une erreur s'est produite lors du partage : ") + t);
    }
  }
  if (!self) co_return;
  if (construit) {
    try {
      const QString fichier = _savePdfToFile(pdf);
      const QString jour = horloge::maintenant().toString(formatsDate::kFichierJour);
      const QString texte = QStringLiteral("Mr, Mme ") + preference::texte("client", QStringLiteral("non")) +
                            QStringLiteral(", voici votre facture proforma du ") + jour + QLatin1Char('\n') +
                            preference::nomSuccursale() + QLatin1Char('\n') +
                            preference::texte("adresse", QStringLiteral("non"));
      if (!partage::partager({fichier, QStringLiteral("Facture proforma"), texte}))
        throw ErreurMeruva(QStringLiteral("Le partage n'a pas pu s'ouvrir."));
    } catch (const std::exception& e) {
      imprimerProformaScreen::erreur(
          this, QStringLiteral("Une erreur s'est produite lors du partage : ") + texteErreur(e));
    }
  }
  _partage = false;
  actualiser();
}

QCoro::Task<> ImprimerProformaScreen::envoiProformas() {
  QPointer<ImprimerProformaScreen> self(this);
  _occupe = true;
  actualiser();
  const ResultatEnvoiManuel r = co_await envoiProformas::envoiProformas();
  if (!self) co_return;
  if (r.envoye())
    BarreMessage::montrer(this, QStringLiteral("Proformas synchronisées en ligne avec succès !"), 4000);
  _occupe = false;
  ++_envois;
  actualiser();
}
