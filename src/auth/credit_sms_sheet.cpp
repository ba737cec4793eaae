#include "auth/credit_sms_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth/recuperation_icones.h"
#include "auth/recuperation_service.h"
#include "auth/suivi_paiement_sms.h"
#include "core/horloge.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/surface.h"
#include "ui/theme.h"

const QString CreditSmsSheet::kTexteDelai = QString::fromUtf8(
    "Aucune confirmation reçue dans le délai. Si vous avez validé le paiement, patientez quelques instants "
    "puis "
    "réessayez l'envoi par SMS ; sinon, appuyez sur « Payer » pour recommencer.");

namespace {
const QColor kSmsBleu(0x1E, 0x63, 0xC8);
const QColor kSmsBleuGris(0x54, 0x6E, 0x7A);
const QColor kSmsOrange(0xEF, 0x6C, 0x00);
}  // namespace

CreditSmsSheet::CreditSmsSheet(QWidget* ecran, MessageEcran messageEcran, const QString& idm,
                               const QString& telephone, double prixSms)
    : QWidget(ecran),
      _messageEcran(std::move(messageEcran)),
      _idm(idm),
      _telephone(telephone),
      _quantite(recuperation::quantiteAnnoncee(prixSms)),
      _couleur(kSmsBleuGris) {
  setObjectName(QString::fromUtf8("credit_sms_sheet"));
  setAttribute(Qt::WA_DeleteOnClose);

  _panneau = surface::fondPeint(this, "feuille", QString::fromUtf8("credit_sms_panneau"));
  auto* racine = disposition::colonne(_panneau, {0, 10, 0, 0});
  auto* poignee = new QWidget(_panneau);
  poignee->setFixedSize(44, 5);
  poignee->setAttribute(Qt::WA_StyledBackground);
  poignee->setProperty("role", "poignee");
  racine->addWidget(poignee, 0, Qt::AlignHCenter);

  auto* defile = defilement::zone(_panneau);
  auto* contenu = new QWidget(defile);
  auto* col = disposition::colonne(contenu, {18, 14, 18, 18}, 14);

  auto* alerte = surface::fondPeint(contenu, "etat", QString::fromUtf8("credit_sms_alerte"));
  alerte->setProperty("genre", "attention");
  auto* la = disposition::ligne(alerte, {12, 12, 12, 12}, 12);
  auto* icone = new QLabel(alerte);
  icone->setPixmap(iconeRecuperation(IconeRecuperation::SmsEchec, kSmsOrange, 28).pixmap(28, 28));
  la->addWidget(icone, 0, Qt::AlignTop);
  auto* annonce =
      new QLabel(QString::fromUtf8("Crédit SMS insuffisant. Achetez ~%1 SMS pour 1,5 $ afin de recevoir vos "
                                   "identifiants par SMS.")
                     .arg(_quantite),
                 alerte);
  annonce->setObjectName(QString::fromUtf8("credit_sms_annonce"));
  annonce->setWordWrap(true);
  annonce->setProperty("role", "etat-texte");
  la->addWidget(annonce, 1);
  col->addWidget(alerte);

  _payeur = champRecuperation(
      contenu, QString::fromUtf8("Numéro Mobile Money (qui paie)"), IconeRecuperation::Telephone,
      QString::fromUtf8("Vos identifiants seront envoyés au numéro de votre compte."));
  _payeur->setObjectName(QString::fromUtf8("credit_sms_payeur"));
  _payeur->setPlaceholderText(QString::fromUtf8("Peut être différent de votre numéro de compte"));
  _payeur->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  _payeur->setText(telephone);
  col->addWidget(_payeur->parentWidget());

  _statusPanneau = surface::fondPeint(contenu, "etat", QString::fromUtf8("credit_sms_status_panneau"));
  auto* ls = disposition::ligne(_statusPanneau, {12, 10, 12, 10}, 10);
  _statusAnneau = new Anneau(18, _statusPanneau);
  _statusAnneau->setEpaisseur(2);
  _statusIcone = new QLabel(_statusPanneau);
  _statusTexte = new QLabel(_statusPanneau);
  _statusTexte->setObjectName(QString::fromUtf8("credit_sms_status"));
  _statusTexte->setProperty("role", "etat-texte");
  _statusTexte->setTextFormat(Qt::PlainText);
  _statusTexte->setWordWrap(true);
  ls->addWidget(_statusAnneau, 0, Qt::AlignTop);
  ls->addWidget(_statusIcone, 0, Qt::AlignTop);
  ls->addWidget(_statusTexte, 1);
  col->addWidget(_statusPanneau);

  _payer = new BoutonOccupe(QString::fromUtf8("Payer 1,5 $ par Mobile Money"), contenu);
  _payer->setObjectName(QString::fromUtf8("credit_sms_payer"));
  _payer->setIcon(iconeRecuperation(IconeRecuperation::Telephone, Qt::white));
  _payer->setFixedHeight(50);
  _payer->setCursor(Qt::PointingHandCursor);
  _payer->setProperty("role", "succes");
  col->addWidget(_payer);

  _renvoyer = new QPushButton(iconeRecuperation(IconeRecuperation::Sms, theme::accent()),
                              QString::fromUtf8("Renvoyer mes identifiants par SMS"), contenu);
  _renvoyer->setObjectName(QString::fromUtf8("credit_sms_renvoyer"));
  _renvoyer->setFixedHeight(46);
  _renvoyer->setProperty("role", "secondaire");
  col->addWidget(_renvoyer);

  _annuler =
      bouton::simple(QString::fromUtf8("Annuler"), contenu, {}, QString::fromUtf8("credit_sms_annuler"));
  _annuler->setFixedHeight(46);
  _annuler->setCursor(Qt::PointingHandCursor);
  col->addWidget(_annuler);
  col->addStretch();
  defile->setWidget(contenu);
  racine->addWidget(defile, 1);

  _suivi = new SuiviPaiementSms(this);
  suivre();
  connect(_payer, &QPushButton::clicked, this, &CreditSmsSheet::payer);
  connect(_annuler, &QPushButton::clicked, this, &CreditSmsSheet::annuler);
  connect(_renvoyer, &QPushButton::clicked, this, [this] {
    lancerTache(renvoyerIdentifiants(_generation), QString::fromUtf8("Envoi des identifiants"));
  });
  clavier::actionPrincipale(this, _payer);
  clavier::retour(this, [this] { annuler(); });
  if (ecran) ecran->installEventFilter(this);
  redessiner();
}

CreditSmsSheet::~CreditSmsSheet() { stopTimers(); }

void CreditSmsSheet::ouvrir() {
  placer();
  show();
  raise();
  _payeur->setFocus();
}

void CreditSmsSheet::placer() {
  if (!parentWidget()) return;
  setGeometry(parentWidget()->rect());
  const int h = int(height() * 0.75);
  const int l = qMin(width(), 640);
  _panneau->setGeometry((width() - l) / 2, height() - h, l, h);
}

bool CreditSmsSheet::eventFilter(QObject* o, QEvent* e) {
  if (o == parentWidget() && e->type() == QEvent::Resize) placer();
  return QWidget::eventFilter(o, e);
}

void CreditSmsSheet::paintEvent(QPaintEvent*) {
  // The dimmed screen behind the sheet; a tap there does not close it.
  QPainter p(this);
  p.fillRect(rect(), QColor(0, 0, 0, 110));
}

bool CreditSmsSheet::timersActifs() const { return _suivi->timersActifs(); }
QString CreditSmsSheet::transactionId() const { return _suivi->transactionId(); }
int CreditSmsSheet::compteARebours() const { return _suivi->secondesRestantes(); }

void CreditSmsSheet::setStatus(const QString& texte, const QColor& couleur) {
  _status = texte;
  _couleur = couleur;
}

void CreditSmsSheet::redessiner() {
  _payeur->setReadOnly(_occupe);
  _payer->setIcon(_occupe ? QIcon() : iconeRecuperation(IconeRecuperation::Telephone, Qt::white));
  _payer->setOccupe(_occupe);
  // A paid pack is not paid again.
  if (!_occupe) _payer->setEnabled(!_paye);
  if (auto* a = _payer->findChild<Anneau*>()) a->setCouleur(Qt::white);
  _renvoyer->setVisible(_envoiEchoue && !_occupe);
  _statusPanneau->setVisible(!_status.isEmpty());
  // The status colour names its kind; the theme draws each kind readably in both modes.
  const QString genre = _couleur == theme::kRougeErreur  ? QStringLiteral("erreur")
                        : _couleur == theme::kVertSucces ? QStringLiteral("succes")
                        : _couleur == kSmsOrange         ? QStringLiteral("attention")
                                                         : QStringLiteral("info");
  const QColor c = genre == QLatin1String("erreur")      ? theme::couleurs().erreur
                   : genre == QLatin1String("succes")    ? theme::couleurs().succes
                   : genre == QLatin1String("attention") ? theme::couleurs().attention
                                                         : theme::couleurs().lien;
  theme::marquer(_statusPanneau, "genre", genre);
  _statusTexte->setText(_status);
  theme::marquer(_statusTexte, "genre", genre);
  _statusAnneau->setCouleur(c);
  _statusAnneau->setVisible(_occupe);
  _statusIcone->setVisible(!_occupe);
  _statusIcone->setPixmap(iconeRecuperation(IconeRecuperation::Info, c, 18).pixmap(18, 18));
}

void CreditSmsSheet::stopTimers() { _suivi->arreter(); }

void CreditSmsSheet::annuler() {
  _suivi->abandonner();
  ++_generation;
  close();
}

void CreditSmsSheet::payer() {
  if (_occupe || _paye) return;
  const QString numero = _payeur->text().trimmed();
  if (numero.isEmpty()) {
    setStatus(QString::fromUtf8("Veuillez saisir votre numéro."), kSmsOrange);
    redessiner();
    return;
  }
  _occupe = true;
  _termine = false;
  _envoiEchoue = false;
  setStatus(QString::fromUtf8("Envoi de la demande de paiement…"), kSmsBleu);
  redessiner();
  ++_generation;
  _suivi->demander(QJsonObject{
      {QString::fromUtf8("Amount"), recuperation::kMontantPack},
      {QString::fromUtf8("Telephone"), numero},
      {QString::fromUtf8("PayType"), QString::fromUtf8("1")},
      {QString::fromUtf8("CurrencyCode"), QString::fromUtf8("USD")},
      {QString::fromUtf8("email"), QString()},
      {QString::fromUtf8("nom"), QString::fromUtf8("Achat SMS")},
      {QString::fromUtf8("produit"), QString::fromUtf8("SMS") + QString::number(horloge::epochMs())},
      {QString::fromUtf8("idm_sms"), _idm}});
}

// The follower's events in this sheet's words.
void CreditSmsSheet::suivre() {
  connect(_suivi, &SuiviPaiementSms::echec, this,
          [this](SuiviPaiementSms::Echec genre, const QString& raison) {
            _occupe = false;
            if (genre == SuiviPaiementSms::Echec::Connexion)
              setStatus(QString::fromUtf8("Erreur réseau. Vérifiez votre connexion puis réessayez."),
                        theme::kRougeErreur);
            else if (genre == SuiviPaiementSms::Echec::SansTransaction)
              setStatus(QString::fromUtf8("Transaction non initialisée."), theme::kRougeErreur);
            else
              setStatus(raison.isEmpty() ? QString::fromUtf8("Échec de l'envoi du paiement.") : raison,
                        theme::kRougeErreur);
            redessiner();
          });
  connect(_suivi, &SuiviPaiementSms::attente, this, [this] {
    setStatus(QString::fromUtf8("En attente du PIN — validez le paiement sur votre téléphone."), kSmsOrange);
    redessiner();
  });
  connect(_suivi, &SuiviPaiementSms::delaiDepasse, this, [this] {
    if (_termine) return;
    _occupe = false;
    setStatus(kTexteDelai, kSmsBleuGris);
    redessiner();
  });
  connect(_suivi, &SuiviPaiementSms::enCours, this, [this](const QString& message) {
    setStatus(message.isEmpty() ? QString::fromUtf8("Validation par le réseau en cours…") : message,
              kSmsOrange);
    redessiner();
  });
  connect(_suivi, &SuiviPaiementSms::refuse, this, [this](const QString& message) {
    _termine = true;
    _occupe = false;
    setStatus(message.isEmpty() ? QString::fromUtf8("Paiement échoué.") : message, theme::kRougeErreur);
    redessiner();
  });
  connect(_suivi, &SuiviPaiementSms::paye, this, [this] {
    _termine = true;
    _paye = true;
    redessiner();
    lancerTache(apresPaiement(_generation), QString::fromUtf8("Envoi des identifiants"));
  });
}

QCoro::Task<> CreditSmsSheet::apresPaiement(quint64 generation) {
  QPointer<CreditSmsSheet> self(this);
  const bool envoye = co_await verifierApresPaiement();
  if (!self || generation != _generation) co_return;
  montrerEnvoiIdentifiants(envoye);
  redessiner();
}

QCoro::Task<bool> CreditSmsSheet::verifierApresPaiement() {
  QPointer<CreditSmsSheet> self(this);
  const MessageEcran messageEcran = _messageEcran;
  const QString telephone = _telephone;  // the account's number, whoever paid
  try {
    const ChampsFormulaire champs{{QString::fromUtf8("action"), QString::fromUtf8("recover_sms")},
                                  {QString::fromUtf8("telephone"), telephone}};
    const QJsonObject r = co_await recuperation::poster(champs);
    if (!serveur::status(r)) co_return false;
    QString m = serveur::texte(r.value(QString::fromUtf8("message")));
    if (m.isEmpty())
      m = QString::fromUtf8("Vos identifiants ont été envoyés par SMS au ") + telephone +
          QString::fromUtf8(".");
    messageEcran(QString::fromUtf8("Achat réussi. ") + m + recuperation::messageSolde(r), theme::kVertSucces);
    co_return true;
  } catch (const std::exception&) {
    co_return false;
  }
}

// After a paid purchase: whether the credentials went out by SMS decides what the sheet says.
void CreditSmsSheet::montrerEnvoiIdentifiants(bool envoye) {
  _occupe = false;
  _envoiEchoue = !envoye;
  if (envoye)
    setStatus(QString::fromUtf8(
                  "Paiement réussi. Crédit SMS ajouté. Vos identifiants viennent de vous être envoyés par "
                  "SMS au ") +
                  _telephone + QString::fromUtf8("."),
              theme::kVertSucces);
  else
    setStatus(QString::fromUtf8(
                  "Paiement réussi. Crédit SMS ajouté, mais l'envoi de vos identifiants par SMS a échoué. "
                  "Réessayez l'envoi."),
              kSmsOrange);
}

QCoro::Task<> CreditSmsSheet::renvoyerIdentifiants(quint64 generation) {
  QPointer<CreditSmsSheet> self(this);
  _occupe = true;
  setStatus(QString::fromUtf8("Envoi de vos identifiants…"), kSmsBleu);
  redessiner();
  const bool envoye = co_await verifierApresPaiement();
  if (!self || generation != _generation) co_return;
  montrerEnvoiIdentifiants(envoye);
  redessiner();
}
