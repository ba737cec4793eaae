#include "auth/email_verification_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "auth/email_verification_service.h"
#include "auth/recuperation_icones.h"
#include "core/preferences_store.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "ui/anneau.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/bouton_occupe.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/disposition.h"
#include "ui/theme.h"

EmailVerificationDialog::EmailVerificationDialog(QWidget* ecran, const QString& email)
    : QDialog(ecran ? ecran->window() : nullptr), _ecran(ecran) {
  setObjectName(QString::fromUtf8("email_verification_dialog"));
  setWindowTitle(QString::fromUtf8("Confirmer votre adresse email"));
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setMinimumWidth(460);
  resize(480, 390);

  auto* racine = disposition::colonne(this, {24, 22, 24, 18}, 14);

  auto* titre = new QLabel(QString::fromUtf8("Confirmer votre adresse email"), this);
  QFont ft = titre->font();
  ft.setPointSizeF(ft.pointSizeF() * 1.35);
  ft.setBold(true);
  titre->setFont(ft);
  racine->addWidget(titre);

  auto* defile = defilement::zone(this);
  auto* contenu = new QWidget(defile);
  auto* col = disposition::colonne(contenu, {}, 12);
  auto* intro = new QLabel(
      QString::fromUtf8(
          "Confirmez votre adresse email : elle sécurise votre compte et permet de récupérer votre mot de "
          "passe en cas d'oubli."),
      contenu);
  intro->setWordWrap(true);
  col->addWidget(intro);

  _email = champRecuperation(contenu, QString::fromUtf8("Votre adresse email"), IconeRecuperation::Email);
  _email->setObjectName(QString::fromUtf8("email_verification_adresse"));
  _email->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  _email->setText(email);
  col->addWidget(_email->parentWidget());

  _code = champRecuperation(contenu, QString::fromUtf8("Code reçu par email"), IconeRecuperation::Code);
  _code->setObjectName(QString::fromUtf8("email_verification_code"));
  _code->setInputMethodHints(Qt::ImhDigitsOnly);
  col->addWidget(_code->parentWidget());

  _messageLabel = new QLabel(contenu);
  _messageLabel->setObjectName(QString::fromUtf8("email_verification_message"));
  _messageLabel->setTextFormat(Qt::PlainText);
  _messageLabel->setWordWrap(true);
  col->addWidget(_messageLabel);

  _attente = new QWidget(contenu);
  auto* ligneAttente = disposition::ligne(_attente, {});
  auto* anneau = new Anneau(18, _attente);
  anneau->setCouleur(theme::accent());
  anneau->setEpaisseur(2);
  ligneAttente->addWidget(anneau);
  ligneAttente->addWidget(new QLabel(BoutonOccupe::kTexteAttente, _attente));
  ligneAttente->addStretch();
  col->addWidget(_attente);
  col->addStretch();
  defile->setWidget(contenu);
  defile->setMinimumHeight(240);
  racine->addWidget(defile, 1);

  auto* boutons = disposition::ligne(10);
  _plusTard = bouton::simple(QString::fromUtf8("Plus tard"), this, {},
                             QString::fromUtf8("email_verification_plus_tard"));
  _plusTard->setFlat(true);
  _envoyer = new QPushButton(iconeRecuperation(IconeRecuperation::Envoyer, Qt::white),
                             QString::fromUtf8("Envoyer le code"), this);
  _envoyer->setObjectName(QString::fromUtf8("email_verification_envoyer"));
  _renvoyer = bouton::simple(QString::fromUtf8("Renvoyer"), this, {},
                             QString::fromUtf8("email_verification_renvoyer"));
  _confirmer = new QPushButton(iconeRecuperation(IconeRecuperation::Valider, Qt::white),
                               QString::fromUtf8("Confirmer"), this);
  _confirmer->setObjectName(QString::fromUtf8("email_verification_confirmer"));
  for (auto* b : {_plusTard, _envoyer, _renvoyer, _confirmer}) {
    b->setMinimumHeight(38);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
  }
  _envoyer->setProperty("role", "primaire");
  _renvoyer->setProperty("role", "secondaire");
  _confirmer->setProperty("role", "succes");
  _plusTard->setProperty("role", "lien");
  boutons->addStretch();
  boutons->addWidget(_plusTard);
  boutons->addWidget(_envoyer);
  boutons->addWidget(_renvoyer);
  boutons->addWidget(_confirmer);
  racine->addLayout(boutons);

  connect(_plusTard, &QPushButton::clicked, this, &QDialog::reject);
  connect(_envoyer, &QPushButton::clicked, this, &EmailVerificationDialog::envoyer);
  connect(_renvoyer, &QPushButton::clicked, this, &EmailVerificationDialog::envoyer);
  connect(_confirmer, &QPushButton::clicked, this, &EmailVerificationDialog::confirmer);
  clavier::premierFocus(this, _email);
  clavier::actionPrincipale(this, {_envoyer, _confirmer});
  redessiner();
}

void EmailVerificationDialog::setMessage(const QString& texte, const QColor& couleur) {
  _message = texte;
  _couleur = couleur;
}

void EmailVerificationDialog::redessiner() {
  _email->setReadOnly(_occupe || _codeEnvoye);
  _email->setEnabled(!_codeEnvoye);
  _code->parentWidget()->setVisible(_codeEnvoye);
  _code->setReadOnly(_occupe);
  _messageLabel->setVisible(!_message.isEmpty());
  _messageLabel->setText(_message);
  // The message colour says how it went; the theme draws each kind readably.
  theme::marquer(_messageLabel, "role",
                 _couleur == theme::kRougeErreur  ? QStringLiteral("erreur")
                 : _couleur == theme::kVertSucces ? QStringLiteral("succes")
                                                  : QStringLiteral("accent"));
  _attente->setVisible(_occupe);
  _plusTard->setEnabled(!_occupe);
  _envoyer->setVisible(!_codeEnvoye);
  _renvoyer->setVisible(_codeEnvoye);
  _confirmer->setVisible(_codeEnvoye);
  for (auto* b : {_envoyer, _renvoyer, _confirmer}) b->setEnabled(!_occupe);
}

namespace {
// One request of the dialog; the answer is dropped when the dialog has closed meanwhile.
QCoro::Task<> evDemande(QPointer<EmailVerificationDialog> d, QString action, QString champ, QString valeur,
                        std::function<void(bool, QJsonObject, bool)> fin) {
  try {
    QJsonObject r = co_await EmailVerificationService::demander(action, champ, valeur, 25000);
    if (d) fin(true, r, false);
  } catch (const ErreurMeruva&) {
    if (d) fin(false, {}, true);
  }
}
}  // namespace

// Both buttons hold the dialog busy over one request and tell alike that the server was not reached.
void EmailVerificationDialog::demander(QString action, QString champ, QString valeur, QString titre,
                                       std::function<void(bool, const QJsonObject&)> fin) {
  _occupe = true;
  redessiner();
  QPointer<EmailVerificationDialog> self(this);
  lancerTache(evDemande(self, action, champ, valeur,
                        [self, fin](bool, QJsonObject r, bool echec) {
                          if (!self) return;
                          self->_occupe = false;
                          if (echec)
                            self->setMessage(QString::fromUtf8("Connexion impossible. Réessayez."),
                                             theme::kRougeErreur);
                          fin(echec, r);
                        }),
              titre);
}

void EmailVerificationDialog::envoyer() {
  if (_occupe) return;
  const QString adresse = _email->text().trimmed();
  if (adresse.isEmpty() || !adresse.contains(QLatin1Char('@')) || !adresse.contains(QLatin1Char('.'))) {
    setMessage(QString::fromUtf8("Saisissez une adresse email valide."), theme::kRougeErreur);
    redessiner();
    return;
  }
  demander(QString::fromUtf8("envoyer_otp"), QString::fromUtf8("email"), adresse,
           QString::fromUtf8("Envoi du code de vérification"), [this](bool echec, const QJsonObject& r) {
             if (echec) {
               if (_ecran)
                 BarreMessage::montrer(_ecran, QString::fromUtf8("Erreur réseau"), 4000, theme::kRougeErreur);
             } else if (serveur::status(r)) {
               _codeEnvoye = true;
               const QString m = serveur::texte(r.value(QString::fromUtf8("message")));
               setMessage(m.isEmpty() ? QString::fromUtf8("Code envoyé.") : m, theme::kVertSucces);
             } else {
               const QString m = serveur::texte(r.value(QString::fromUtf8("message")));
               setMessage(m.isEmpty() ? QString::fromUtf8("Échec de l'envoi.") : m, theme::kRougeErreur);
             }
             redessiner();
             if (_codeEnvoye) _code->setFocus();
           });
}

void EmailVerificationDialog::confirmer() {
  if (_occupe) return;
  const QString code = _code->text().trimmed();
  if (code.isEmpty()) {
    setMessage(QString::fromUtf8("Saisissez le code reçu par email."), theme::kRougeErreur);
    redessiner();
    return;
  }
  demander(QString::fromUtf8("verifier_otp"), QString::fromUtf8("code"), code,
           QString::fromUtf8("Vérification du code"), [this](bool echec, const QJsonObject& r) {
             if (!echec && serveur::status(r)) {
               EmailVerificationService::enregistrerVerifie(true, r);
               EmailVerificationService::setEmailWarning(false);
               QPointer<QWidget> ecran = _ecran;
               accept();
               if (ecran)
                 BarreMessage::montrer(ecran, QString::fromUtf8("Adresse email confirmée. Merci !"), 4000,
                                       theme::kVertSucces);
               return;
             }
             if (!echec) {
               const QString m = serveur::texte(r.value(QString::fromUtf8("message")));
               setMessage(m.isEmpty() ? QString::fromUtf8("Code incorrect.") : m, theme::kRougeErreur);
             }
             redessiner();
           });
}

QCoro::Task<> EmailVerificationDialog::ouvrir(QPointer<QWidget> ecran, QString email) {
  QPointer<EmailVerificationDialog> d(new EmailVerificationDialog(ecran, email));
  d->open();
  // Deleted on close, or with its window: either way the wait ends.
  co_await attendreTantQueVit(d.data(), std::chrono::milliseconds(-1));
}

QCoro::Task<> EmailVerificationDialog::verifier(QPointer<QWidget> ecran) {
  const bool du = co_await EmailVerificationService::check();
  if (!du || !ecran || !ecran->isVisible()) co_return;
  EmailVerificationService::dialogueOffert();
  lancerTache(ouvrir(ecran, PreferencesStore::instance().texte(QString::fromUtf8("email"))),
              QString::fromUtf8("Vérification de l'adresse email"));
}
