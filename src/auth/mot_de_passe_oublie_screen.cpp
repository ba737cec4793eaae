#include "auth/mot_de_passe_oublie_screen.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

#include "auth/credit_sms_sheet.h"
#include "auth/recuperation_icones.h"
#include "auth/recuperation_service.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/images.h"
#include "ui/navigateur.h"
#include "ui/surface.h"
#include "ui/theme.h"

namespace {
const QString kMdpLogo = QString::fromUtf8("assets/images/logomeruva.png");

// One request of a tab: the answer or the text of its failure, dropped when the screen has gone.
QCoro::Task<> mdpRequete(QPointer<MotDePasseOublieScreen> ecran, ChampsFormulaire champs,
                         std::function<void(const QJsonObject&)> succes,
                         std::function<void(const QString&)> echec) {
  try {
    const QJsonObject r = co_await recuperation::poster(champs);
    if (ecran) succes(r);
  } catch (const std::exception& e) {
    if (ecran) echec(QString::fromUtf8("Erreur : ") + texteErreur(e));
  }
}

QString mdpMessage(const QJsonObject& r, const QString& defaut) {
  const QString m = serveur::texte(r.value(QString::fromUtf8("message")));
  return m.isEmpty() ? defaut : m;
}
}  // namespace

MotDePasseOublieScreen::MotDePasseOublieScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QString::fromUtf8("MotDePasseOublieScreen"));
  setAutoFillBackground(true);

  auto* racine = disposition::ligne(this, {});
  _colonne = new QWidget(this);
  racine->addStretch();
  racine->addWidget(_colonne, 100);
  racine->addStretch();

  auto* col = disposition::colonne(_colonne, {0, 24, 0, 10}, 8);

  const QSizeF nat = images::tailleNaturelle(kMdpLogo);
  const int largeurLogo = nat.height() > 0 ? int(64 * nat.width() / nat.height()) : 64;
  auto* logo = new ImageTheme(kMdpLogo, QSize(largeurLogo, 64), _colonne);
  logo->setFixedHeight(64);
  col->addWidget(logo);

  auto* titre = new QLabel(QString::fromUtf8("Mot de passe oublié"), _colonne);
  titre->setObjectName(QString::fromUtf8("mdp_oublie_titre"));
  titre->setAlignment(Qt::AlignCenter);
  titre->setProperty("role", "titre");
  col->addWidget(titre);

  auto* sous =
      new QLabel(QString::fromUtf8("Choisissez le moyen qui vous convient parmi les trois options ci-dessous "
                                   "(Email, SMS ou Demande)."),
                 _colonne);
  sous->setWordWrap(true);
  sous->setAlignment(Qt::AlignCenter);
  sous->setProperty("role", "petit");
  sous->setContentsMargins(18, 0, 18, 6);
  col->addWidget(sous);

  auto* panneauOnglets =
      surface::fondPeint(_colonne, "panneau", QString::fromUtf8("mdp_oublie_panneau_onglets"));
  auto* lo = disposition::ligne(panneauOnglets, {4, 4, 4, 0});
  _onglets = new QTabBar(panneauOnglets);
  _onglets->setObjectName(QString::fromUtf8("mdp_oublie_onglets"));
  _onglets->setExpanding(true);
  _onglets->setDrawBase(false);
  _onglets->setDocumentMode(true);
  _onglets->setIconSize(QSize(18 + images::kEcartIcone, 18));
  _onglets->addTab(QString::fromUtf8("Email"));
  _onglets->addTab(QString::fromUtf8("SMS"));
  _onglets->addTab(QString::fromUtf8("Demande"));
  lo->addWidget(_onglets);
  auto* bandeOnglets = disposition::ligne(nullptr, {18, 0, 18, 0});
  bandeOnglets->addWidget(panneauOnglets);
  col->addLayout(bandeOnglets);

  _pages = new QStackedWidget(_colonne);
  col->addWidget(_pages, 1);

  // E-mail tab.
  {
    auto* c = new QWidget;
    auto* v = new QVBoxLayout(c);
    v->setSpacing(14);
    v->addWidget(info(
        QString::fromUtf8("Saisissez l'adresse email de votre compte. Si elle y est liée, votre mot de passe "
                          "vous sera envoyé par email de façon instantanée (pensez à vérifier vos spams).")));
    _email = champRecuperation(c, QString::fromUtf8("Adresse email"), IconeRecuperation::Email);
    _email->setObjectName(QString::fromUtf8("mdp_oublie_email"));
    _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    v->addWidget(_email->parentWidget());
    _boutonEmail =
        primaire(QString::fromUtf8("mdp_oublie_bouton_email"), QString::fromUtf8("Recevoir par email"));
    _boutonEmail->setIcon(
        images::avecEcart(iconeRecuperation(IconeRecuperation::Email, Qt::white), QSize(20, 20)));
    v->addWidget(_boutonEmail);
    v->addStretch();
    _pages->addWidget(onglet(c));
    connect(_boutonEmail, &QPushButton::clicked, this, &MotDePasseOublieScreen::recoverEmail);
  }
  // SMS tab.
  {
    auto* c = new QWidget;
    auto* v = new QVBoxLayout(c);
    v->setSpacing(14);
    v->addWidget(info(
        QString::fromUtf8("Recevez vos identifiants par SMS de façon instantanée sur le numéro lié à votre "
                          "compte. Ce service utilise "
                          "le forfait SMS de votre entreprise ; si le crédit est insuffisant, vous pourrez "
                          "en acheter par Mobile Money.")));
    _telephoneSms =
        champRecuperation(c, QString::fromUtf8("Votre numéro de téléphone"), IconeRecuperation::Telephone);
    _telephoneSms->setObjectName(QString::fromUtf8("mdp_oublie_telephone_sms"));
    _telephoneSms->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    v->addWidget(_telephoneSms->parentWidget());
    _boutonSms = primaire(QString::fromUtf8("mdp_oublie_bouton_sms"), QString::fromUtf8("Recevoir par SMS"));
    _boutonSms->setIcon(
        images::avecEcart(iconeRecuperation(IconeRecuperation::Sms, Qt::white), QSize(20, 20)));
    v->addWidget(_boutonSms);
    v->addStretch();
    _pages->addWidget(onglet(c));
    connect(_boutonSms, &QPushButton::clicked, this, &MotDePasseOublieScreen::recoverSms);
  }
  // Help tab.
  {
    auto* c = new QWidget;
    auto* v = new QVBoxLayout(c);
    v->setSpacing(14);
    v->addWidget(info(
        QString::fromUtf8("Vous ne parvenez pas à récupérer votre mot de passe ? Envoyez-nous une demande : "
                          "notre équipe vous recontactera dans un délai maximum de 24 heures.")));
    _nom = champRecuperation(c, QString::fromUtf8("Votre nom complet"), IconeRecuperation::Personne);
    _nom->setObjectName(QString::fromUtf8("mdp_oublie_nom"));
    _entreprise =
        champRecuperation(c, QString::fromUtf8("Nom de votre entreprise"), IconeRecuperation::Entreprise);
    _entreprise->setObjectName(QString::fromUtf8("mdp_oublie_entreprise"));
    _telephoneAide =
        champRecuperation(c, QString::fromUtf8("Votre numéro de téléphone"), IconeRecuperation::Telephone);
    _telephoneAide->setObjectName(QString::fromUtf8("mdp_oublie_telephone_aide"));
    _telephoneAide->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    for (auto* ch : {_nom, _entreprise, _telephoneAide}) v->addWidget(ch->parentWidget());
    _boutonAide =
        primaire(QString::fromUtf8("mdp_oublie_bouton_aide"), QString::fromUtf8("Envoyer la demande"));
    _boutonAide->setIcon(
        images::avecEcart(iconeRecuperation(IconeRecuperation::Envoyer, Qt::white), QSize(20, 20)));
    v->addWidget(_boutonAide);
    v->addStretch();
    _pages->addWidget(onglet(c));
    connect(_boutonAide, &QPushButton::clicked, this, &MotDePasseOublieScreen::requestHelp);
  }
  connect(_onglets, &QTabBar::currentChanged, _pages, &QStackedWidget::setCurrentIndex);

  auto* retour = bouton::simple(QString::fromUtf8("← Retour à la connexion"), _colonne, {},
                                QString::fromUtf8("mdp_oublie_retour"));
  retour->setFlat(true);
  retour->setCursor(Qt::PointingHandCursor);
  connect(retour, &QPushButton::clicked, this, [this] {
    if (auto* nav = Navigateur::de(this); nav && nav->courant() == this) nav->back();
  });
  col->addWidget(retour, 0, Qt::AlignHCenter);
  // Enter sends the open tab's request.
  clavier::premierFocus(this, _email);
  clavier::actionPrincipale(this, {_boutonEmail, _boutonSms, _boutonAide});
  clavier::retour(this);
  appliquerTheme();
}

void MotDePasseOublieScreen::appliquerTheme() {
  const IconeRecuperation icones[] = {IconeRecuperation::Email, IconeRecuperation::Sms,
                                      IconeRecuperation::Support};
  auto majIcones = [this, icones](int courant) {
    for (int i = 0; i < 3; ++i)
      _onglets->setTabIcon(
          i, images::avecEcart(iconeRecuperation(icones[i], i == courant ? theme::couleurs().lien
                                                                         : theme::couleurs().discret),
                               QSize(18, 18)));
  };
  majIcones(_onglets->currentIndex());
  connect(_onglets, &QTabBar::currentChanged, this, majIcones);
}

QWidget* MotDePasseOublieScreen::info(const QString& texte) {
  auto* l = new QLabel(texte);
  l->setWordWrap(true);
  l->setTextFormat(Qt::PlainText);
  l->setProperty("role", "encadre");
  return l;
}

BoutonOccupe* MotDePasseOublieScreen::primaire(const QString& objet, const QString& texte) {
  auto* b = new BoutonOccupe(texte);
  b->setObjectName(objet);
  b->setFixedHeight(50);
  b->setCursor(Qt::PointingHandCursor);
  b->setIconSize(QSize(20 + images::kEcartIcone, 20));
  b->setProperty("role", "primaire");
  b->setProperty("taille", "grand");
  return b;
}

QWidget* MotDePasseOublieScreen::onglet(QWidget* contenu) {
  auto* defile = defilement::zone(nullptr);
  contenu->layout()->setContentsMargins(18, 16, 18, 18);
  defile->setWidget(contenu);
  return defile;
}

void MotDePasseOublieScreen::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  _colonne->setMaximumWidth(e->size().width() >= 720 ? 520 : QWIDGETSIZE_MAX);
}

void MotDePasseOublieScreen::messageBas(const QString& texte, const QColor& fond) {
  BarreMessage::montrer(this, texte, 4000, fond, BarreMessage::Forme::Flottante);
}

namespace {
// Busy buttons on the blue background keep a white ring.
void mdpOccupe(BoutonOccupe* b, bool occupe) {
  // The ring takes the icon's place while busy.
  if (occupe && !b->icon().isNull()) b->setProperty("iconeRepos", QVariant::fromValue(b->icon()));
  if (occupe)
    b->setIcon(QIcon());
  else if (b->property("iconeRepos").isValid())
    b->setIcon(b->property("iconeRepos").value<QIcon>());
  b->setOccupe(occupe);
  if (auto* a = b->findChild<Anneau*>()) a->setCouleur(Qt::white);
}
}  // namespace

void MotDePasseOublieScreen::recoverEmail() {
  if (_boutonEmail->estOccupe()) return;
  const QString email = _email->text().trimmed();
  if (email.isEmpty()) {
    messageBas(QString::fromUtf8("Veuillez saisir votre email."), theme::kOrangeAvertissement);
    return;
  }
  mdpOccupe(_boutonEmail, true);
  QPointer<MotDePasseOublieScreen> self(this);
  lancerTache(mdpRequete(
                  self,
                  {{QString::fromUtf8("action"), QString::fromUtf8("recover_email")},
                   {QString::fromUtf8("email"), email}},
                  [self](const QJsonObject& r) {
                    self->messageBas(mdpMessage(r, QString::fromUtf8("Demande envoyée.")),
                                     serveur::status(r) ? theme::kVertSucces : theme::kOrangeAvertissement);
                    mdpOccupe(self->_boutonEmail, false);
                  },
                  [self](const QString& erreur) {
                    self->messageBas(erreur, theme::kRougeErreur);
                    mdpOccupe(self->_boutonEmail, false);
                  }),
              QString::fromUtf8("Récupération par email"));
}

void MotDePasseOublieScreen::recoverSms() {
  if (_boutonSms->estOccupe()) return;
  const QString telephone = _telephoneSms->text().trimmed();
  if (telephone.isEmpty()) {
    messageBas(QString::fromUtf8("Veuillez saisir votre numéro."), theme::kOrangeAvertissement);
    return;
  }
  mdpOccupe(_boutonSms, true);
  QPointer<MotDePasseOublieScreen> self(this);
  lancerTache(
      mdpRequete(
          self,
          {{QString::fromUtf8("action"), QString::fromUtf8("recover_sms")},
           {QString::fromUtf8("telephone"), telephone}},
          [self, telephone](const QJsonObject& r) {
            mdpOccupe(self->_boutonSms, false);
            const QString status = serveur::texte(r.value(QString::fromUtf8("status")));
            if (status == QLatin1String("success")) {
              self->messageBas(
                  mdpMessage(r, QString::fromUtf8("SMS envoyé.")) + recuperation::messageSolde(r),
                  theme::kVertSucces);
            } else if (status == QLatin1String("no_credit")) {
              if (r.contains(QString::fromUtf8("prix_sms")))
                self->_prixSms =
                    recuperation::lirePrix(r.value(QString::fromUtf8("prix_sms"))).value_or(self->_prixSms);
              const QString idm = serveur::texte(r.value(QString::fromUtf8("idm")));
              // A number the answer leaves out (or null) is the one typed.
              const QString tel = recuperation::champRenseigne(r, QString::fromUtf8("telephone"));
              self->openPurchaseSheet(idm, tel.isEmpty() ? telephone : tel);
            } else {
              self->messageBas(mdpMessage(r, QString::fromUtf8("Numéro non reconnu.")),
                               theme::kOrangeAvertissement);
            }
          },
          [self](const QString& erreur) {
            self->messageBas(erreur, theme::kRougeErreur);
            mdpOccupe(self->_boutonSms, false);
          }),
      QString::fromUtf8("Récupération par SMS"));
}

void MotDePasseOublieScreen::requestHelp() {
  if (_boutonAide->estOccupe()) return;
  const QString nom = _nom->text().trimmed();
  const QString telephone = _telephoneAide->text().trimmed();
  if (nom.isEmpty() || telephone.isEmpty()) {
    messageBas(QString::fromUtf8("Nom et téléphone sont obligatoires."), theme::kOrangeAvertissement);
    return;
  }
  mdpOccupe(_boutonAide, true);
  QPointer<MotDePasseOublieScreen> self(this);
  lancerTache(mdpRequete(
                  self,
                  {{QString::fromUtf8("action"), QString::fromUtf8("request_help")},
                   {QString::fromUtf8("nom"), nom},
                   {QString::fromUtf8("entreprise"), _entreprise->text().trimmed()},
                   {QString::fromUtf8("telephone"), telephone}},
                  [self](const QJsonObject& r) {
                    const bool ok = serveur::status(r);
                    self->messageBas(mdpMessage(r, QString::fromUtf8("Demande envoyée.")),
                                     ok ? theme::kVertSucces : theme::kOrangeAvertissement);
                    if (ok)
                      for (auto* ch : {self->_nom, self->_entreprise, self->_telephoneAide}) ch->clear();
                    mdpOccupe(self->_boutonAide, false);
                  },
                  [self](const QString& erreur) {
                    self->messageBas(erreur, theme::kRougeErreur);
                    mdpOccupe(self->_boutonAide, false);
                  }),
              QString::fromUtf8("Demande d'aide"));
}

CreditSmsSheet* MotDePasseOublieScreen::openPurchaseSheet(const QString& idm, const QString& telephone) {
  QPointer<MotDePasseOublieScreen> self(this);
  auto* feuille = new CreditSmsSheet(
      this,
      [self](const QString& texte, const QColor& fond) {
        if (self) self->messageBas(texte, fond);
      },
      idm, telephone, _prixSms);
  feuille->ouvrir();
  return feuille;
}
