/*
 * Offers switches for the admin password guard, the financial messages and the tithe, each saved
 * by its own coroutine. The guard's switch moves only after its save, while the other two move at
 * once and are set back if the server refuses. Each save takes a token before it waits and goes on
 * only if that token is still the latest for its key. All three record their state in the shared
 * settings and emit termine when they reach their end.
 */
#include "profil/section_recus_comptabilite.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "auth/admin_guard.h"
#include "core/options_tenant.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "profil/elements_reglage.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/navigateur.h"

namespace {
using noticeProfil::Ton;
// Names the option in the preferences, the server call, the tokens and the signal. The constant
// below names the same state in the loaded settings, so the two are not interchangeable.
const QString kCleMessagerie = QStringLiteral("messagerie_financiere");
const QString kEtatMessagerie = QStringLiteral("messagerie_financiere_active");
}  // namespace

// The settings are held by reference and must outlive the section. The callback receives an admin
// password newly chosen here, and may be empty.
SectionRecusComptabilite::SectionRecusComptabilite(ReglagesProfil& reglages,
                                                   std::function<void(const QString&)> poserMdpAdmin,
                                                   QWidget* parent)
    : QWidget(parent), _r(reglages), _poserMdpAdmin(std::move(poserMdpAdmin)) {
  auto* l = disposition::colonne(this, {}, 14);
  using elementsReglage::ligneInterrupteur;
  _garde = ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_conditionner_suppression"),
      QStringLiteral("Conditionner la suppression ou la modification par un mot de passe Admin ?"),
      QStringLiteral(
          "Désactivé par défaut. Une fois activé, le mot de passe est demandé pour retirer une ligne "
          "du panier et pour changer sa quantité, son prix ou sa remise. Ajouter un article ou une "
          "quantité reste libre : c'est le travail normal de la caisse."),
      _r.oui(AdminGuard::kCleCondition));
  // Qt has already flipped the box when clicked arrives. From off, a click gives on = true, the
  // box goes back to off, and basculerGarde checks it after the save. setChecked does not emit
  // clicked, so this cannot loop.
  connect(_garde, &QCheckBox::clicked, this, [this](bool on) {
    _garde->setChecked(!on);  // the switch moves once the save has ended
    lancerTache(basculerGarde(on), QStringLiteral("Mot de passe Admin"));
  });

  // The messaging switch and its button are created only for this sector. basculerMessagerie uses
  // both without a null test and is started from this switch alone.
  if (_r.secteurChangeOuMobileMoney) {
    _messagerie = ligneInterrupteur(
        this, l, QStringLiteral("interrupteur_messagerie_financiere"),
        QStringLiteral("Messagerie financière ?"),
        QStringLiteral("Courrier attestant un mouvement de fonds : montant en chiffres et en toutes lettres, "
                       "signature et cachet. Exportable en PDF ou en image haute définition."),
        _r.oui(kEtatMessagerie));
    connect(_messagerie, &QCheckBox::clicked, this, [this](bool on) {
      lancerTache(basculerMessagerie(on), QStringLiteral("Messagerie financière"));
    });
    _generer = bouton::simple(QStringLiteral("📄  Générer une messagerie financière"), this, "primaire",
                              QStringLiteral("boutonGenererMessagerie"));
    // This button follows the switch, whereas the stamp button below is shown whatever its
    // position.
    _generer->setVisible(_r.oui(kEtatMessagerie));
    connect(_generer, &QPushButton::clicked, this,
            [this] { Navigateur::de(this)->push(QStringLiteral("MessagerieFinanciereScreen")); });
    l->addWidget(_generer);
    auto* cachet = bouton::simple(QStringLiteral("🔏  Cachet sur les reçus"), this, "secondaire",
                                  QStringLiteral("boutonCachetRecus"));
    connect(cachet, &QPushButton::clicked, this,
            [this] { Navigateur::de(this)->push(QStringLiteral("CachetRecuScreen")); });
    l->addWidget(cachet);
  }

  _dime = ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_dime"), QStringLiteral("Calculer la dîme (1/10, part de Dieu) ?"),
      QStringLiteral(
          "Ajoute au rapport de profit, par devise, une colonne 1/10 calculée sur le solde (entrées "
          "moins sorties), puis le solde net après dîme."),
      _r.oui(QStringLiteral("dime_active")));
  connect(_dime, &QCheckBox::clicked, this,
          [this](bool on) { lancerTache(basculerDime(on), QStringLiteral("Dîme")); });
}

// Saves the guard together with its password. Turning it on with no password known first asks for
// one; turning it off never asks.
QCoro::Task<> SectionRecusComptabilite::basculerGarde(bool on) {
  QPointer<SectionRecusComptabilite> self(this);
  QString mdp = AdminGuard::mdpDepuis(PreferencesStore::instance());
  if (on && mdp.isEmpty()) {
    const std::optional<QString> nouveau = co_await demanderNouveauMdpAdmin();
    // Covers a cancelled dialog and a section destroyed meanwhile. Nothing has been saved, and the
    // switch already shows the old state because the click handler put it back. self is tested
    // before the signal, which needs a living object.
    if (!self || !nouveau || nouveau->isEmpty()) {
      if (self) Q_EMIT termine(AdminGuard::kCleCondition);
      co_return;
    }
    if (_poserMdpAdmin) _poserMdpAdmin(*nouveau);
    mdp = *nouveau;
  }
  // Taken after the password dialog, so a cancelled request does not outdate a save still under
  // way.
  const int jeton = _jetons.prendre(AdminGuard::kCleCondition);
  const bool ok = co_await AdminGuard::enregistrer(on, mdp);
  // If two clicks are both waiting, the first reply finds a newer token and stops, leaving the
  // second to set the state. self comes first because _jetons is a member of the section.
  if (!self || !_jetons.dernier(AdminGuard::kCleCondition, jeton)) co_return;
  // Recorded even when ok is false, since the setting is then kept on this device, as the message
  // tells the user.
  _r.interrupteurs.insert(AdminGuard::kCleCondition, on);
  if (isVisible()) {
    _garde->setChecked(on);
    noticeProfil::montrer(
        this,
        !ok ? QStringLiteral("Réglage enregistré sur cet appareil (serveur injoignable : il sera renvoyé à "
                             "la prochaine sauvegarde du profil).")
        : on ? QStringLiteral("Mot de passe Admin exigé pour toute suppression / modification.")
             : QStringLiteral("Option désactivée."));
  }
  Q_EMIT termine(AdminGuard::kCleCondition);
}

// The dialog is built outside the coroutine: its lambdas must not live in a coroutine frame.
static QDialog* dialogueNouveauMdpRecus(QWidget* parent, std::shared_ptr<QString> resultat) {
  // Builds the dialog without showing it. The password is handed back through resultat, which is
  // written only when both entries pass the checks.
  QVBoxLayout* corps = nullptr;
  QVBoxLayout* pied = nullptr;
  QPointer<QDialog> d =
      elementsReglage::dialogue(parent, QStringLiteral("dialogueNouveauMdpAdmin"),
                                QStringLiteral("Mot de passe Admin de suppression"), &corps, &pied);
  auto* texte =
      new QLabel(QStringLiteral("Ce mot de passe sera demandé pour supprimer ou modifier une ligne de "
                                "panier. Communiquez-le uniquement aux personnes autorisées."),
                 d);
  texte->setWordWrap(true);
  corps->addWidget(texte);
  // Adds a caption and a masked field, and returns the field so that the two entries can be
  // compared. It captures by reference, so it must not outlive this function.
  auto champ = [&](const QString& libelle, const QString& nom) {
    auto* t = new QLabel(libelle, d);
    t->setProperty("role", "discret");
    corps->addWidget(t);
    auto* e = new QLineEdit(d);
    e->setObjectName(nom);
    e->setAccessibleName(libelle);
    e->setEchoMode(QLineEdit::Password);
    t->setBuddy(e);
    corps->addWidget(e);
    return e;
  };
  QLineEdit* premier = champ(QStringLiteral("Mot de passe"), QStringLiteral("champNouveauMdp"));
  QLineEdit* second = champ(QStringLiteral("Confirmer"), QStringLiteral("champConfirmerMdp"));
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "lien", QStringLiteral("dialogueNouveauMdpAdmin_annuler"));
  auto* enregistrer = bouton::simple(QStringLiteral("Enregistrer"), d, "primaire",
                                     QStringLiteral("dialogueNouveauMdpAdmin_enregistrer"));
  boutons->addWidget(annuler);
  boutons->addWidget(enregistrer);
  pied->addLayout(boutons);
  QObject::connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // Captures resultat by value, so the string lives at least as long as this connection.
  QObject::connect(enregistrer, &QPushButton::clicked, d, [d, premier, second, resultat] {
    // Outer spaces do not count: " abc " becomes "abc", 3 characters, and is refused, while "abcd"
    // passes. The second entry is trimmed too, and the trimmed text is what gets returned.
    const QString p = premier->text().trimmed();
    if (p.size() <= 3) {
      noticeProfil::montrer(d, QStringLiteral("4 caractères minimum."), Ton::Defaut, 4000);
      return;
    }
    if (second->text().trimmed() != p) {
      noticeProfil::montrer(d, QStringLiteral("Les deux saisies diffèrent."), Ton::Defaut, 4000);
      return;
    }
    *resultat = p;
    // The password is written before accept, because accepting ends the wait in
    // demanderNouveauMdpAdmin, which then reads it.
    d->accept();
  });
  clavier::premierFocus(d, premier);
  clavier::actionPrincipale(d, enregistrer);
  return d;
}

// Gives nothing if the dialog is not accepted. An accepted dialog yields at least 4 characters, as
// its button checks the length.
QCoro::Task<std::optional<QString>> SectionRecusComptabilite::demanderNouveauMdpAdmin() {
  auto resultat = std::make_shared<QString>();
  QDialog* d = dialogueNouveauMdpRecus(this, resultat);
  if (co_await elementsReglage::executer(d) != QDialog::Accepted) co_return std::nullopt;
  co_return *resultat;
}

// Applies the choice on this device first and then asks the server. A refusal undoes it; an
// unreachable server does not.
QCoro::Task<> SectionRecusComptabilite::basculerMessagerie(bool on) {
  QPointer<SectionRecusComptabilite> self(this);
  auto& prefs = PreferencesStore::instance();
  prefs.setString(kCleMessagerie, on ? QStringLiteral("oui") : QStringLiteral("non"));
  if (!isVisible()) co_return;
  // The loaded settings and the button change before the reply, so the screen does not wait for
  // the network.
  _r.interrupteurs.insert(kEtatMessagerie, on);
  _generer->setVisible(on);
  const int jeton = _jetons.prendre(kCleMessagerie);
  const ResultatOption r = co_await OptionsTenant::activer(kCleMessagerie, on);
  // A reply overtaken by a newer click must not touch anything, or its rollback would overwrite
  // the newer choice.
  if (!self || !_jetons.dernier(kCleMessagerie, jeton)) co_return;
  if (!isVisible()) co_return;
  // Every place changed above is set back: preference, loaded settings, switch and button. For a
  // refused activation, on is true, so the preference returns to "non" and the button is hidden
  // again.
  if (r.refuse) {
    prefs.setString(kCleMessagerie, on ? QStringLiteral("non") : QStringLiteral("oui"));
    _r.interrupteurs.insert(kEtatMessagerie, !on);
    _messagerie->setChecked(!on);
    _generer->setVisible(!on);
    noticeProfil::avertirRefusOption(this, r.message);
  } else if (r.accepte) {
    noticeProfil::montrer(
        this,
        on ? QStringLiteral("Messagerie financière activée pour toute l'entreprise. Les autres "
                            "postes l'appliqueront dans la demi-heure.")
           : QStringLiteral("Messagerie financière désactivée pour toute l'entreprise."),
        Ton::Succes, 5000);
  } else {
    // Neither refused nor accepted: the local choice stands and nothing is rolled back.
    noticeProfil::montrer(
        this,
        QStringLiteral("Enregistré sur ce poste. Les autres postes l'auront dès que la connexion revient."),
        Ton::Attention, 5000);
  }
  Q_EMIT termine(kCleMessagerie);
}

// Same course as basculerMessagerie, but no preference is written here, so a refusal has only the
// loaded settings and the switch to restore.
QCoro::Task<> SectionRecusComptabilite::basculerDime(bool on) {
  QPointer<SectionRecusComptabilite> self(this);
  _r.interrupteurs.insert(QStringLiteral("dime_active"), on);
  // The token key is "dime", apart from the settings key "dime_active"; taking and testing the
  // token must use the same one.
  const int jeton = _jetons.prendre(QStringLiteral("dime"));
  const ResultatOption r = co_await OptionsTenant::activerDime(on);
  if (!self || !_jetons.dernier(QStringLiteral("dime"), jeton)) co_return;
  if (!isVisible()) co_return;
  if (r.refuse) {
    _r.interrupteurs.insert(QStringLiteral("dime_active"), !on);
    _dime->setChecked(!on);
    noticeProfil::avertirRefusOption(this, r.message);
  } else {
    // Reached when the option was not refused. The message depends first on whether the server
    // accepted, then on the direction of the switch.
    noticeProfil::montrer(
        this, r.accepte ? (on ? QStringLiteral("Dîme activée : la colonne 1/10 apparaît dans le "
                                               "rapport de profit.")
                              : QStringLiteral("Dîme désactivée."))
                        : QStringLiteral("Réglage enregistré sur cet appareil (serveur injoignable "
                                         ": il repartira dès que la connexion revient)."));
  }
  Q_EMIT termine(QStringLiteral("dime"));
}
