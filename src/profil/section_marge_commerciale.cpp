/*
 * Asks for a margin in percent and, after a password, has it applied to the sale prices of the
 * branch. The path runs from appliquer, which checks the input, through confirmer, which shows the
 * dialog, to the coroutine started by the dialog's confirm button, which does the update. That
 * coroutine then stores the margin, reloads the settings and opens the result dialog. The section
 * and the dialog can both vanish while the update is awaited, so they are followed through
 * QPointer and tested again afterwards.
 */
#include "profil/section_marge_commerciale.h"

#include <QCheckBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "core/erreur.h"
#include "core/montants.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "profil/elements_reglage.h"
#include "profil/marge_commerciale.h"
#include "profil/notice_profil.h"
#include "profil/reglages_profil.h"
#include "ui/barre_attente.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/disposition.h"
#include "ui/libelle.h"

const QString SectionMargeCommerciale::kMessageInternetSeul =
    QStringLiteral("Action indisponible en mode 100% internet : repassez en mode local pour l'appliquer.");

namespace {
// actualiser reads this key from the loaded settings and a finished run writes it to the
// preferences; both must use the same one.
const QString kCleMarge = QStringLiteral("valeur_marge_commercial");
}  // namespace

// Keeps a reference to the settings, which must therefore outlive the section. The switch, the
// card's visibility and the margin shown are all taken from them here.
SectionMargeCommerciale::SectionMargeCommerciale(ReglagesProfil& reglages, std::function<void()> recharger,
                                                 QWidget* parent)
    : QWidget(parent), _r(reglages), _recharger(std::move(recharger)) {
  auto* l = disposition::colonne(this, {}, 12);
  auto* activer = elementsReglage::ligneInterrupteur(
      this, l, QStringLiteral("interrupteur_activer_marge_commercial"),
      QStringLiteral("Activer la marge commerciale pour générer automatiquement les prix de vente"), {},
      _r.oui(QStringLiteral("activer_marge_commercial")));

  QVBoxLayout* lc = nullptr;
  _carte = elementsReglage::carte(this, &lc, QStringLiteral("Marge commerciale"));
  _carte->setObjectName(QStringLiteral("carteMargeCommerciale"));
  _actuelle = new QLabel(_carte);
  _actuelle->setObjectName(QStringLiteral("margeActuelle"));
  _actuelle->setTextFormat(Qt::PlainText);
  _actuelle->setWordWrap(true);
  lc->addWidget(_actuelle);
  auto* ligne = new QHBoxLayout;
  _champ = new QLineEdit(_carte);
  _champ->setObjectName(QStringLiteral("champMargeCommerciale"));
  _champ->setPlaceholderText(QStringLiteral("Saisir la Marge commerciale en %"));
  _champ->setAccessibleName(QStringLiteral("Marge commerciale en %"));
  ligne->addWidget(_champ, 1);
  auto* appliquerB =
      bouton::simple(QStringLiteral("Appliquer"), _carte, "primaire", QStringLiteral("boutonAppliquerMarge"));
  ligne->addWidget(appliquerB);
  auto* libelle = libelle::simple(QStringLiteral("Marge commerciale en %"), _carte, "discret");
  libelle->setBuddy(_champ);
  lc->addWidget(libelle);
  lc->addLayout(ligne);
  auto* note =
      elementsReglage::aide(_carte, QStringLiteral("Cette action modifiera les prix de vente de tous vos "
                                                   "produits en appliquant le pourcentage saisi."));
  QFont f = note->font();
  f.setItalic(true);
  note->setFont(f);
  lc->addWidget(note);
  l->addWidget(_carte);

  // clicked fires on user action only, not on setChecked. The preference and the loaded settings
  // are updated together, so a later _r.oui gives the same answer as the store.
  connect(activer, &QCheckBox::clicked, this, [this](bool on) {
    PreferencesStore::instance().setString(QStringLiteral("activer_marge_commercial"),
                                           on ? QStringLiteral("oui") : QStringLiteral("non"));
    _r.interrupteurs.insert(QStringLiteral("activer_marge_commercial"), on);
    _carte->setVisible(on);
  });
  connect(appliquerB, &QPushButton::clicked, this, &SectionMargeCommerciale::appliquer);
  connect(_champ, &QLineEdit::returnPressed, this, &SectionMargeCommerciale::appliquer);
  _carte->setVisible(_r.oui(QStringLiteral("activer_marge_commercial")));
  actualiser();
}

// Replaces whatever is in the field with the margin from the loaded settings. With "25" loaded,
// the label ends in "est 25%" and the field holds 25.
void SectionMargeCommerciale::actualiser() {
  const QString marge = _r.texte(kCleMarge);
  _actuelle->setText(
      QStringLiteral("Définir le pourcentage afin de générer le prix de vente de chaque produit sur "
                     "base de son prix ou coût d'achat.\nMarge actuelle appliqué est ") +
      marge + QStringLiteral("%"));
  _champ->setText(marge);
}

// Checks the input first and the firm second, and opens the password dialog only when both give a
// value. Nothing is written here.
void SectionMargeCommerciale::appliquer() {
  QString erreur;
  const std::optional<double> m = margeCommerciale::lire(_champ->text(), &erreur);
  if (!m) {
    noticeProfil::montrer(this, erreur);
    return;
  }
  // Online only, a run would report prices nobody gets.
  const std::optional<QString> idm = noticeProfil::firmeTableLocale(this, kMessageInternetSeul);
  if (!idm) return;
  // The parsed margin and both identifiers are fixed now and handed down to the run, so editing
  // the field later does not change what is applied.
  lancerTache(confirmer(*m, *idm, PreferencesStore::instance().texte(QStringLiteral("idsuc"))),
              QStringLiteral("Marge commerciale"));
}

// Only builds and wires the dialog; confirmer shows it. The run itself starts in the handler of
// the confirm button, while the dialog is still open.
QDialog* SectionMargeCommerciale::construireConfirmation(double marge, const QString& idm,
                                                         const QString& idsuc) {
  QPointer<SectionMargeCommerciale> self(this);
  QVBoxLayout* corps = nullptr;
  QVBoxLayout* pied = nullptr;
  QPointer<QDialog> d =
      elementsReglage::dialogue(this, QStringLiteral("dialogueConfirmerMarge"),
                                QStringLiteral("Confirmation de mise à jour"), &corps, &pied, false);
  // Caps the dialog at 90% of the width and 80% of the height of the window, or of the screen
  // while the window is hidden. A 1000 by 800 window gives 900 by 640. Multiplying before dividing
  // matters, as 9 / 10 alone is 0 in integers.
  if (QScreen* ecran = window()->screen()) {
    const QSize s = window()->isVisible() ? window()->size() : ecran->availableSize();
    d->setMaximumSize(s.width() * 9 / 10, s.height() * 8 / 10);
  }
  const QString m2 = montants::formatQuantiteFr(marge);
  // By the formula shown, a PA of 200 with a margin of 25 gives 200 + 50 = 250.
  auto* texte =
      new QLabel(QStringLiteral("Vous êtes sur le point d'appliquer une marge de ") + m2 +
                     QStringLiteral("% sur tous vos produits.\n\nCette action mettra à jour le prix de "
                                    "vente (PV) de chaque produit selon la formule:\nNouveau PV = PA + "
                                    "(PA × ") +
                     m2 +
                     QStringLiteral("%)\n\nPour confirmer, veuillez saisir votre mot de passe "
                                    "administrateur:"),
                 d);
  texte->setObjectName(QStringLiteral("texteConfirmerMarge"));
  texte->setTextFormat(Qt::PlainText);
  texte->setWordWrap(true);
  corps->addWidget(texte);
  auto* mdp = new QLineEdit(d);
  mdp->setObjectName(QStringLiteral("champMdpMarge"));
  mdp->setEchoMode(QLineEdit::Password);
  mdp->setPlaceholderText(QStringLiteral("Mot de passe administrateur"));
  mdp->setAccessibleName(QStringLiteral("Mot de passe administrateur"));
  corps->addWidget(mdp);
  // This panel stays hidden until poser(true) shows it for the length of the run.
  auto* travail = new QWidget(d);
  auto* lt = disposition::colonne(travail, {});
  auto* barre = barreAttente::creer(travail);
  lt->addWidget(barre);
  lt->addWidget(new QLabel(QStringLiteral("Traitement en cours..."), travail));
  travail->setObjectName(QStringLiteral("margeEnCours"));
  travail->hide();
  corps->addWidget(travail);
  corps->addStretch();
  // Room under the field for the messages, which must not hide it.
  d->setMinimumHeight(380);
  auto* boutons = new QHBoxLayout;
  boutons->addStretch();
  auto* annuler =
      bouton::simple(QStringLiteral("Annuler"), d, "lien", QStringLiteral("dialogueConfirmerMarge_annuler"));
  auto* valider = bouton::simple(QStringLiteral("Confirmer"), d, "primaire",
                                 QStringLiteral("dialogueConfirmerMarge_confirmer"));
  boutons->addWidget(annuler);
  boutons->addWidget(valider);
  pied->addLayout(boutons);

  // Shared ownership, because poser is copied into the run and the back handler reads the same
  // flag after this function has returned.
  auto enCours = std::make_shared<bool>(false);
  // Switches the dialog between waiting and running. It holds bare pointers to the dialog's
  // children, so it may be called only while the dialog exists.
  auto poser = [travail, annuler, valider, enCours](bool oui) {
    *enCours = oui;
    travail->setVisible(oui);
    annuler->setEnabled(!oui);
    valider->setEnabled(!oui);
  };
  connect(annuler, &QPushButton::clicked, d, &QDialog::reject);
  // Going back is ignored during a run, as the cancel button is disabled then; otherwise the
  // dialog could close with prices still being updated.
  clavier::retour(d, [d, enCours] {
    if (!*enCours) d->reject();
  });
  clavier::premierFocus(d, mdp);
  clavier::actionPrincipale(d, valider);

  connect(valider, &QPushButton::clicked, d, [=, this]() {
    // An empty password stops here, before the buttons are locked, so there is no state to
    // restore.
    if (mdp->text().isEmpty()) {
      noticeProfil::montrer(d, QStringLiteral("Veuillez saisir le mot de passe"));
      return;
    }
    // Locks the buttons before the task starts, so a second click cannot launch a second run.
    poser(true);
    // The lambda captures nothing and receives everything as parameters, which are copied into the
    // coroutine frame. Captures would live in the temporary lambda object, which is gone once this
    // statement ends, while the coroutine may still be suspended.
    lancerTache(
        [](QPointer<SectionMargeCommerciale> section, QPointer<QDialog> dlg, QString saisi, double mg,
           QString idmF, QString idsucF, std::function<void(bool)> etat) -> QCoro::Task<> {
          try {
            // Tested before any price is touched. A wrong password unlocks the buttons and leaves
            // the dialog open for another try.
            if (!margeCommerciale::motDePasseAdminValide(saisi)) {
              etat(false);
              noticeProfil::montrer(dlg, QStringLiteral("Mot de passe administrateur incorrect"));
              co_return;
            }
            const margeCommerciale::Resultat r = co_await margeCommerciale::appliquer(mg, idmF, idsucF);
            // Must come before etat and accept: both reach into the dialog, which may have been
            // destroyed during the wait.
            if (!dlg || !section) co_return;
            etat(false);
            dlg->accept();
            section->_champ->clear();
            // No product was read, so the stored margin is left as it was and no result dialog
            // opens.
            if (r.lues == 0) {
              noticeProfil::montrer(section, QStringLiteral("Aucun produit à mettre à jour"));
              Q_EMIT section->termine();
              co_return;
            }
            // Stores the text as it was typed, from _saisie, because the field has just been
            // cleared. It is written before the reload so that the reload can find it.
            PreferencesStore::instance().setString(kCleMarge, section->_saisie);
            // The callback may be empty, and calling an empty std::function would throw.
            if (section->_recharger) section->_recharger();
            section->montrerResultat(r.produits, mg);
            Q_EMIT section->termine();
          } catch (const std::exception& e) {
            // With the dialog gone there is nowhere to show the message. Otherwise the buttons are
            // unlocked, so the user can retry or cancel.
            if (!dlg) co_return;
            etat(false);
            noticeProfil::montrer(dlg, QStringLiteral("Erreur lors de la vérification: ") + texteErreur(e));
            if (section) Q_EMIT section->termine();
          }
        }(self, d, mdp->text(), marge, idm, idsuc, poser),
        QStringLiteral("Marge commerciale"));
  });
  return d;
}

// Keeps the typed text before the dialog opens, since the run clears the field but still has to
// store that text. The strings are by value so they last through the wait.
QCoro::Task<> SectionMargeCommerciale::confirmer(double marge, QString idm, QString idsuc) {
  _saisie = _champ->text();
  co_await elementsReglage::executer(construireConfirmation(marge, idm, idsuc));
}

// Builds the closing message from the number of products reported by the run and the margin that
// was applied.
void SectionMargeCommerciale::montrerResultat(int nombre, double marge) {
  QVBoxLayout* corps = nullptr;
  QVBoxLayout* pied = nullptr;
  QDialog* d = elementsReglage::dialogue(this, QStringLiteral("dialogueMargeTerminee"),
                                         QStringLiteral("Mise à jour terminée"), &corps, &pied);
  auto* t =
      new QLabel(QString::number(nombre) + QStringLiteral(" produits ont été mis à jour avec une marge de ") +
                     montants::formatQuantiteFr(marge) +
                     QStringLiteral("%.\n\nLe prix de vente (PV) et le total PV ont été recalculés pour "
                                    "chaque produit."),
                 d);
  t->setObjectName(QStringLiteral("texteMargeTerminee"));
  // Plain text keeps the line breaks and prevents Qt from guessing that the message is rich text.
  t->setTextFormat(Qt::PlainText);
  t->setWordWrap(true);
  corps->addWidget(t);
  auto* ok = bouton::simple(QStringLiteral("OK"), d, "primaire", QStringLiteral("dialogueMargeTerminee_ok"));
  connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  pied->addWidget(ok, 0, Qt::AlignRight);
  clavier::premierFocus(d, ok);
  clavier::actionPrincipale(d, ok);
  // Started as a task of its own because this method is not a coroutine and cannot await the
  // dialog. The pointer goes in as a parameter, so it lives in the coroutine frame.
  lancerTache([](QDialog* dlg) -> QCoro::Task<> { co_await elementsReglage::executer(dlg); }(d),
              QStringLiteral("Résultat de la marge"));
}
