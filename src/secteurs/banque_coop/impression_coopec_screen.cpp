#include "secteurs/banque_coop/impression_coopec_screen.h"

#include <QDebug>
#include <QDialog>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "core/chemins.h"
#include "core/erreur.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "impression/impression_routee.h"
#include "impression/largeur_ticket.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/barre_titre.h"
#include "ui/clavier.h"
#include "ui/libelle.h"
#include "ui/partage.h"
#include "ui/voile.h"

namespace {
QLabel* duplicataICS(QWidget* parent, const char* nom) {
  auto* l = libelle::simple(QStringLiteral("DUPLICATA"), parent, "erreur");
  l->setObjectName(QString::fromLatin1(nom));
  l->setStyleSheet(QStringLiteral("font-weight: bold;"));
  return l;
}
}  // namespace

ImpressionCoopecScreen::ImpressionCoopecScreen(QVariantMap transaction, bool estDuplicata, QWidget* parent)
    : QWidget(parent), _transaction(std::move(transaction)), _estDuplicata(estDuplicata) {
  setObjectName(QStringLiteral("ImpressionCoopecScreen"));
  auto* racine = new QVBoxLayout(this);
  racine->setContentsMargins(0, 0, 0, 0);
  racine->setSpacing(0);
  QHBoxLayout* droite = nullptr;
  racine->addWidget(barreTitre(this, QStringLiteral("Reçu de transaction"), &droite));
  if (_estDuplicata) droite->addWidget(duplicataICS(this, "duplicataBarre"));
  _imprimerBarre = new QPushButton(QStringLiteral("🖨"), this);
  _imprimerBarre->setObjectName(QStringLiteral("imprimerBarre"));
  _imprimerBarre->setToolTip(QStringLiteral("Imprimer"));
  connect(_imprimerBarre, &QPushButton::clicked, this, &ImpressionCoopecScreen::showFormatDialog);
  droite->addWidget(_imprimerBarre);
  auto* partagerBarre = new QPushButton(QStringLiteral("⤴"), this);
  partagerBarre->setObjectName(QStringLiteral("partagerBarre"));
  partagerBarre->setToolTip(QStringLiteral("Partager"));
  connect(partagerBarre, &QPushButton::clicked, this, &ImpressionCoopecScreen::partagerRecu);
  droite->addWidget(partagerBarre);

  _pile = new QStackedWidget(this);
  auto* attente = new QWidget(_pile);
  auto* la = new QVBoxLayout(attente);
  la->addWidget(new Anneau(36, attente), 0, Qt::AlignCenter);
  _pile->addWidget(attente);

  auto* defile = new QScrollArea(_pile);
  defile->setWidgetResizable(true);
  defile->setFrameShape(QFrame::NoFrame);
  auto* corps = new QWidget(defile);
  auto* lc = new QVBoxLayout(corps);
  lc->setContentsMargins(20, 20, 20, 20);
  lc->setSpacing(16);
  auto* carte = new QFrame(corps);
  carte->setObjectName(QStringLiteral("recapitulatif"));
  carte->setProperty("role", "carte");
  _carte = new QVBoxLayout(carte);
  _carte->setContentsMargins(18, 16, 18, 16);
  lc->addWidget(carte);
  auto* boutons = new QHBoxLayout;
  _reimprimer = new QPushButton(QStringLiteral("Réimprimer"), corps);
  _reimprimer->setObjectName(QStringLiteral("reimprimer"));
  _reimprimer->setProperty("role", "primaire");
  _reimprimer->setMinimumHeight(44);
  connect(_reimprimer, &QPushButton::clicked, this, &ImpressionCoopecScreen::showFormatDialog);
  auto* partager = new QPushButton(QStringLiteral("Partager"), corps);
  partager->setObjectName(QStringLiteral("partager"));
  partager->setProperty("role", "secondaire");
  partager->setMinimumHeight(44);
  connect(partager, &QPushButton::clicked, this, &ImpressionCoopecScreen::partagerRecu);
  boutons->addWidget(_reimprimer);
  boutons->addWidget(partager);
  lc->addLayout(boutons);
  lc->addStretch(1);
  defile->setWidget(corps);
  _pile->addWidget(defile);
  racine->addWidget(_pile, 1);
  clavier::retour(this);
  clavier::premierFocus(this, _reimprimer);

  initData();
  // The automatic print comes once the first frame is up, with the details and logo read again.
  _format = QStringLiteral("a4");
  QTimer::singleShot(0, this, [this] {
    lancerTache(
        [](QPointer<ImpressionCoopecScreen> self) -> QCoro::Task<> {
          if (!self) co_return;
          self->_etat = RecuCoopec::depuisPreferences(self->_transaction, self->_estDuplicata);
          co_await self->imprimer();
        }(this),
        QStringLiteral("impression reçu coopec"));
  });
}

void ImpressionCoopecScreen::initData() {
  _etat = RecuCoopec::depuisPreferences(_transaction, _estDuplicata);
  _pret = true;
  construireRecap();
  _pile->setCurrentIndex(1);
}

void ImpressionCoopecScreen::construireRecap() {
  QWidget* carte = _carte->parentWidget();
  auto* titre = libelle::simple(QStringLiteral("Récapitulatif"), carte, "sous-titre");
  _carte->addWidget(titre);
  if (_estDuplicata) _carte->addWidget(duplicataICS(carte, "duplicataCarte"));
  auto* filet = new QFrame(carte);
  filet->setFrameShape(QFrame::HLine);
  _carte->addWidget(filet);
  const RecuCoopec r = recu();
  const auto valeur = [this](const char* cle) {
    return _transaction.value(QString::fromLatin1(cle)).toString();
  };
  const std::pair<const char*, QString> rangees[] = {
      {"N° opération : ", valeur("idtrans")},
      {"Membre : ", valeur("nomMembre")},
      {"Téléphone : ", valeur("telephoneMembre")},
      {"Compte : ", valeur("compte")},
      {"Montant : ", r.devise() + QLatin1Char(' ') + r.montantTexte()},
      {"Opérateur : ", _etat.agent}};
  int i = 0;
  for (const auto& [libelle, v] : rangees) {
    auto* ligne = new QHBoxLayout;
    auto* l = libelle::simple(QString::fromUtf8(libelle), carte);
    l->setStyleSheet(QStringLiteral("font-weight: 600;"));
    auto* val = libelle::simple(v, carte);
    val->setObjectName(QStringLiteral("recap_%1").arg(i++));
    val->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    val->setWordWrap(true);
    ligne->addWidget(l);
    ligne->addWidget(val, 1);
    _carte->addLayout(ligne);
  }
  auto* fin = new QFrame(carte);
  fin->setFrameShape(QFrame::HLine);
  _carte->addWidget(fin);
}

RecuCoopec ImpressionCoopecScreen::recu() const {
  RecuCoopec r = _etat;
  r.moment = horloge::maintenant();
  return r;
}

QByteArray ImpressionCoopecScreen::document() const {
  return _format == QLatin1String("thermique") ? recuCoopec::pdfThermique(recu()) : recuCoopec::pdfA4(recu());
}

QString ImpressionCoopecScreen::textePartage() const { return recu().textePartage(); }

void ImpressionCoopecScreen::majBoutons() {
  _reimprimer->setEnabled(!_impressionEnCours);
  _imprimerBarre->setEnabled(!_impressionEnCours);
}

QCoro::Task<> ImpressionCoopecScreen::imprimer() {
  if (_impressionEnCours) co_return;
  _impressionEnCours = true;
  majBoutons();
  QPointer<ImpressionCoopecScreen> self(this);
  try {
    const QByteArray pdf = document();
    OptionsImpression options;
    options.nom = QStringLiteral("Reçu_") + _transaction.value(QStringLiteral("idtrans")).toString();
    if (_format == QLatin1String("thermique"))
      options.format = FormatPdf::rouleau(LargeurTicket::largeurPdfOu(58 * kPointsParMm));
    ConstructeurPdf constructeur = [pdf](FormatPdf) -> QCoro::Task<QByteArray> { co_return pdf; };
    co_await ImpressionRoutee::layoutPdf(std::move(constructeur), UsageImpression::recu, options);
  } catch (const std::exception& e) {
    const QString texte = QStringLiteral("Erreur impression: ") + texteErreur(e);
    qInfo().noquote() << texte;
    if (self) BarreMessage::montrer(self, texte, 4000);
  }
  if (!self) co_return;
  _impressionEnCours = false;
  majBoutons();
}

void ImpressionCoopecScreen::showFormatDialog() {
  if (_impressionEnCours) return;
  auto* d = new QDialog(window());
  d->setObjectName(QStringLiteral("formatImpression"));
  d->setWindowTitle(QStringLiteral("Format d'impression"));
  d->setAttribute(Qt::WA_DeleteOnClose);
  auto* l = new QVBoxLayout(d);
  l->setContentsMargins(24, 20, 24, 20);
  auto* titre = libelle::simple(QStringLiteral("Format d'impression"), d, "titre");
  l->addWidget(titre);
  const std::pair<const char*, const char*> choix[] = {{"thermique", "Format Thermique (58mm)"},
                                                       {"a4", "Format A4"}};
  for (const auto& [valeur, libelle] : choix) {
    auto* radio = new QRadioButton(QString::fromUtf8(libelle), d);
    radio->setObjectName(QStringLiteral("format_") + QString::fromLatin1(valeur));
    radio->setChecked(_format == QLatin1String(valeur));
    connect(radio, &QRadioButton::toggled, this, [this, v = QString::fromLatin1(valeur)](bool oui) {
      if (oui) _format = v;
    });
    l->addWidget(radio);
  }
  auto* boutons = new QHBoxLayout;
  boutons->addStretch(1);
  auto* annuler = new QPushButton(QStringLiteral("Annuler"), d);
  annuler->setObjectName(QStringLiteral("annulerFormat"));
  annuler->setProperty("role", "discret");
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  auto* imprimerB = new QPushButton(QStringLiteral("Imprimer"), d);
  imprimerB->setObjectName(QStringLiteral("imprimerFormat"));
  imprimerB->setProperty("role", "primaire");
  connect(imprimerB, &QPushButton::clicked, d, [this, d] {
    d->accept();
    lancerTache(imprimer(), QStringLiteral("impression reçu coopec"));
  });
  boutons->addWidget(annuler);
  boutons->addWidget(imprimerB);
  l->addLayout(boutons);
  poserVoile(d);
  d->open();
}

void ImpressionCoopecScreen::partagerRecu() {
  const QString texte = textePartage();
  // The desktop shares files: the text travels as a small file beside the message.
  const QString fichier = QDir::temp().filePath(chemins::nomFichierSur(
      QStringLiteral("recu_") + _transaction.value(QStringLiteral("idtrans")).toString() +
      QStringLiteral(".txt")));
  QSaveFile f(fichier);
  if (f.open(QIODevice::WriteOnly)) {
    f.write(texte.toUtf8());
    f.commit();
  }
  partage::partager(Partage{fichier, QStringLiteral("REÇU DE DÉPÔT"), texte});
}
