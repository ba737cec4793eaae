// The "Horaires & jours" tab of the calendar configuration: the timetable profiles and their sheet.
#include <QCheckBox>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTime>
#include <QVBoxLayout>
#include <memory>

#include "core/ecrivain_json.h"
#include "core/en_texte.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/json_brut.h"
#include "core/serveur_client.h"
#include "core/taches.h"
#include "secteurs/ecole/config_presence_ecole_screen.h"
#include "secteurs/ecole/config_presence_ecole_widgets.h"
#include "secteurs/ecole/presence_config.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/dialogue_heure.h"
#include "ui/disposition.h"
#include "ui/libelle.h"
#include "ui/theme.h"

namespace cpe {
// What the sheet holds while it is open.
struct EtatProfil {
  // Empty for a new profile. When filled, its iu makes the save an update instead of an insert.
  std::optional<Row> profil;
  // The chips write "toutes" or "selection", and "jour" or "soir". Another stored value is kept as
  // read and leaves both chips unchecked.
  QString portee, vacation;
  // Class codes. They stay here while the scope is "toutes", so going back to "selection" finds
  // them again; the save writes them only under "selection".
  QStringList classes;
  // Ordered pairs of day name and day object. feuilleProfil completes it to the seven days before
  // the first drawing, and the handlers count on that when they dereference a day.
  ConfigPresenceEcoleScreen::Grille grille;
  // The content now in the scroll area, which owns it; each drawing replaces it.
  QWidget* contenu = nullptr;
};
}  // namespace cpe

namespace {
using cpe::EtatProfil;
}  // namespace

namespace configPresenceEcoleProfils {
namespace {
// Returns a pointer into the grid itself, so writing through it changes the sheet's state. An
// append to the grid may invalidate it, which is why handlers look the day up again instead of
// keeping the pointer.
QJsonObject* jourGrille(ConfigPresenceEcoleScreen::Grille& g, const QString& jour) {
  for (auto& [cle, valeur] : g)
    if (cle == jour) return &valeur;
  return nullptr;
}

// Only a missing or null hour takes the default, chosen by the first letter: "debut" gives 08:00,
// "fin" gives 16:00. An empty string is returned as it is.
QString heure(const QJsonObject& jour, const char* quelle) {
  const QJsonValue v = jour.value(QLatin1String(quelle));
  if (v.isUndefined() || v.isNull())
    return quelle[0] == 'd' ? QStringLiteral("08:00") : QStringLiteral("16:00");
  return serveur::texte(v);
}

// The checked look comes from the state passed in. A click flips the button by itself, then the
// handler redraws the sheet and a new chip shows what the state really holds.
QPushButton* puce(const QString& texte, const QString& nom, bool choisie, QWidget* parent) {
  auto* b = bouton::simple(texte, parent, "puce", nom);
  b->setCheckable(true);
  b->setChecked(choisie);
  return b;
}

QString capitale(const QString& s) { return s.left(1).toUpper() + s.mid(1); }
}  // namespace
}  // namespace configPresenceEcoleProfils

// Text that is empty, malformed or not a JSON object gives an empty grid, and a member whose value
// is not an object is skipped. Callers therefore have to expect missing days.
ConfigPresenceEcoleScreen::Grille ConfigPresenceEcoleScreen::_decodeGrille(const QString& texte) {
  Grille g;
  const QByteArray octets = texte.toUtf8();
  if (!QJsonDocument::fromJson(octets).isObject()) return g;
  // QJsonObject sorts its keys: the stored order comes from the text itself.
  for (const auto& [cle, brut] : jsonBrut::membres(octets)) {
    const QJsonDocument v = QJsonDocument::fromJson(brut);
    if (!v.isObject()) continue;
    bool deja = false;
    // A repeated day keeps the place of its first appearance and takes the last value, so the grid
    // holds each name once and jourGrille has a single match.
    for (auto& [k, o] : g)
      if (k == cle) {
        o = v.object();  // a repeated key: the last one counts, as for any JSON reader
        deja = true;
      }
    if (!deja) g.append({cle, v.object()});
  }
  return g;
}

// The reverse of _decodeGrille. Days are written in list order, which survives a load and save,
// while the keys inside a day come out sorted by QJsonObject: actif, debut, fin.
QByteArray ConfigPresenceEcoleScreen::encoderGrille(const Grille& g) {
  EcrivainJson j;
  j.debutObjet();
  for (const auto& [cle, jour] : g) {
    j.cle(cle).debutObjet();
    for (auto it = jour.begin(); it != jour.end(); ++it) j.membre(it.key(), it.value().toVariant());
    j.finObjet();
  }
  j.finObjet();
  return j.texte();
}

// Hour and minute are parsed separately, so one bad part does not spoil the other: "14:xx" gives
// 14:00. A pair that parses but is out of range, such as "9:75", falls back to 08:00 as a whole.
// Parts after the second are ignored.
QTime ConfigPresenceEcoleScreen::heureDepart(const QString& valeur) {
  const QStringList p = valeur.split(QLatin1Char(':'));
  bool okH = false, okM = false;
  int h = p.value(0).toInt(&okH);
  // Without a colon okM stays false, and the test below sets the same 0 again.
  int m = p.size() >= 2 ? p[1].toInt(&okM) : 0;
  if (!okH) h = 8;
  if (!okM) m = 0;
  const QTime t(h, m);
  return t.isValid() ? t : QTime(8, 0);
}

// The page is returned without a parent; afficher hands it to a scroll area, which then owns it.
QWidget* ConfigPresenceEcoleScreen::_tabHoraires() {
  auto* page = new QWidget;
  auto* l = disposition::colonne(page, {14, 12, 14, 12}, 8);
  if (_horaires.isEmpty()) {
    // This stretch and the one after the loop centre the message when there is no card.
    l->addStretch(1);
    l->addWidget(cpe::texteVide(QStringLiteral("Aucun profil d'horaire.\nAppuyez sur +."), page));
  }
  for (const Row& p : _horaires) l->addWidget(_carteProfil(p, page));
  l->addStretch(1);
  l->addWidget(
      cpe::boutonFlottant(QStringLiteral("+  Profil"), "ajouterProfil", page,
                          [this] { lancerTache(_formProfil(std::nullopt), QStringLiteral("Profil")); }),
      0, Qt::AlignRight);
  return page;
}

// Builds one card from the row alone. Columns that are missing or null read as on the sheet: all
// classes, vacation "jour".
QWidget* ConfigPresenceEcoleScreen::_carteProfil(const Row& profil, QWidget* parent) {
  const Grille g = _decodeGrille(enTexte::champ(profil, "grille"));
  QStringList actifs;
  // Looping over the day numbers lists the days in week order, whatever order the grid was stored
  // in. Only the JSON boolean true counts as open: a stored 1 or "1" does not.
  for (int j = 1; j <= 7; ++j) {
    const QString nom = PresenceConfig::nomJour(j);
    for (const auto& [cle, jour] : g)
      if (cle == nom && jour.value(QStringLiteral("actif")) == QJsonValue(true)) actifs << nom.left(3);
  }
  const bool aNom = profil.contains(QStringLiteral("nom")) && !profil.value(QStringLiteral("nom")).isNull();
  const QVariant portee = profil.value(QStringLiteral("portee"));
  const bool toutes =
      !portee.isValid() || portee.isNull() || enTexte::champ(profil, "portee") == QLatin1String("toutes");
  QString vacation = enTexte::champ(profil, "vacation");
  if (!profil.contains(QStringLiteral("vacation")) || profil.value(QStringLiteral("vacation")).isNull())
    vacation = QStringLiteral("jour");
  const QString ligne = (toutes ? QStringLiteral("Toutes les classes")
                                : QStringLiteral("Classes : ") + enTexte::champ(profil, "classes")) +
                        QStringLiteral("  •  Vacation ") + vacation + QStringLiteral("\nJours : ") +
                        (actifs.isEmpty() ? QStringLiteral("—") : actifs.join(QStringLiteral(", ")));
  // Copied into the delete handler, since a reload may replace the rows before the click.
  const QString iu = enTexte::champ(profil, "iu");
  QWidget* carte = cpe::carteLigne(
      QStringLiteral("🕗"), aNom ? enTexte::champ(profil, "nom") : QStringLiteral("Profil"), ligne,
      "carteProfil", "supprimerProfil", parent, [this, iu] {
        lancerTache(demanderConfirmationSuppression(QStringLiteral("Supprimer ce profil d'horaire ?"),
                                                    QStringLiteral("horaires_classe"), iu),
                    QStringLiteral("Profil"));
      });
  auto* modifier = bouton::simple(QStringLiteral("✎"), carte, {}, QStringLiteral("modifierProfil"));
  modifier->setToolTip(QStringLiteral("Modifier"));
  modifier->setAccessibleName(QStringLiteral("Modifier"));
  // Inserting at count() - 1 puts the pencil just before the last item of the row. The cast needs
  // carteLigne to lay the card out with a QHBoxLayout.
  qobject_cast<QHBoxLayout*>(carte->layout())->insertWidget(carte->layout()->count() - 1, modifier);
  // The handler keeps its own copy of the row, so the sheet opens on the values this card shows.
  connect(modifier, &QPushButton::clicked, this,
          [this, profil] { lancerTache(_formProfil(profil), QStringLiteral("Profil")); });
  return carte;
}

// Waits for the sheet to end. The save is a separate task started by its button, so nothing is
// returned here.
QCoro::Task<> ConfigPresenceEcoleScreen::_formProfil(std::optional<Row> profil) {
  co_await dialogueDate::attendre(feuilleProfil(profil));
}

// Builds the sheet and returns it; _formProfil waits on it. The state is shared by pointer because
// the drawing function, the button handlers and a time picker still open all work on the same
// values, and a picker may end after the sheet is gone.
QDialog* ConfigPresenceEcoleScreen::feuilleProfil(const std::optional<Row>& profil) {
  auto etat = std::make_shared<cpe::EtatProfil>();
  etat->profil = profil;
  const Row r = profil.value_or(Row());
  const auto aValeur = [&r](const char* c) {
    const QVariant v = r.value(QString::fromLatin1(c));
    return v.isValid() && !v.isNull();
  };
  etat->portee = aValeur("portee") ? enTexte::champ(r, "portee") : QStringLiteral("toutes");
  etat->vacation = aValeur("vacation") ? enTexte::champ(r, "vacation") : QStringLiteral("jour");
  // Spaces and empty pieces are dropped: "6A, 6B,," gives 6A and 6B, and an empty column gives no
  // class.
  for (const QString& c : enTexte::champ(r, "classes").split(QLatin1Char(','))) {
    const QString t = c.trimmed();
    if (!t.isEmpty()) etat->classes << t;
  }
  etat->grille = _decodeGrille(enTexte::champ(r, "grille"));
  // Each day missing from the stored grid is appended, open for days 1 to 5 and closed for 6 and
  // 7, from 08:00 to 16:00. A new profile gets all seven this way; stored days keep their values
  // and their place.
  for (int j = 1; j <= 7; ++j) {
    const QString nom = PresenceConfig::nomJour(j);
    if (!configPresenceEcoleProfils::jourGrille(etat->grille, nom))
      etat->grille.append({nom, QJsonObject{{QStringLiteral("actif"), j <= 5},
                                            {QStringLiteral("debut"), QStringLiteral("08:00")},
                                            {QStringLiteral("fin"), QStringLiteral("16:00")}}});
  }

  QPointer<QDialog> d = new QDialog(window());
  d->setObjectName(QStringLiteral("feuilleProfil"));
  d->setWindowTitle(profil ? QStringLiteral("Modifier le profil") : QStringLiteral("Nouveau profil"));
  d->setModal(true);
  auto* l = disposition::colonne(d, {20, 16, 20, 14}, 10);
  auto* titre = libelle::enveloppe(d->windowTitle(), d, "titre");
  titre->setObjectName(QStringLiteral("titreFeuilleProfil"));
  l->addWidget(titre);
  // The name field sits outside the scroll area, so redrawing the content does not lose the text
  // being typed. It is not part of the state: the save reads it from the field at the click.
  auto* nom = new QLineEdit(enTexte::champ(r, "nom"), d);
  nom->setObjectName(QStringLiteral("nomProfil"));
  nom->setPlaceholderText(QStringLiteral("Nom du profil (ex. Vacation soir)"));
  l->addWidget(nom);
  auto* defile = defilement::zone(d, QStringLiteral("defilementProfil"));
  l->addWidget(defile, 1);
  auto* enregistrer =
      bouton::simple(QStringLiteral("Enregistrer"), d, "primaire", QStringLiteral("enregistrerProfil"), 44);
  l->addWidget(enregistrer);

  // A copy, because a reload may replace _classes while the sheet is open.
  const Rows classes = _classes;
  // Every change draws the sheet again, from its state.
  auto dessiner = std::make_shared<std::function<void()>>();
  *dessiner = [etat, defile, classes, redessiner = std::weak_ptr(dessiner), dWeak = QPointer<QDialog>(d)] {
    auto* c = new QWidget;
    auto* lc = disposition::colonne(c, {0, 0, 6, 0}, 8);
    // The drawing function reaches itself through a weak pointer: a strong one would form a cycle
    // and never be freed. Once the sheet is destroyed the lock fails and a late redraw does
    // nothing.
    const auto refaire = [redessiner] {
      if (auto f = redessiner.lock()) (*f)();
    };
    lc->addWidget(libelle::enveloppe(QStringLiteral("Portée"), c, "sous-titre"));
    auto* portees = new QHBoxLayout;
    for (const auto& [valeur, texte, nomPuce] : {std::tuple{"toutes", "Toutes les classes", "porteeToutes"},
                                                 std::tuple{"selection", "Sélection", "porteeSelection"}}) {
      auto* p = configPresenceEcoleProfils::puce(QString::fromUtf8(texte), QString::fromLatin1(nomPuce),
                                                 etat->portee == QLatin1String(valeur), c);
      // The handler runs long after the loop variable is gone, so it takes its own copy.
      const QString v = QString::fromLatin1(valeur);
      QObject::connect(p, &QPushButton::clicked, c, [etat, v, refaire] {
        etat->portee = v;
        refaire();
      });
      portees->addWidget(p);
    }
    portees->addStretch(1);
    lc->addLayout(portees);
    if (etat->portee == QLatin1String("selection")) {
      auto* grille = new QGridLayout;
      int i = 0;
      for (const Row& cl : classes) {
        const QString code = enTexte::champ(cl, "code");
        const bool aNom = cl.contains(QStringLiteral("nom")) && !cl.value(QStringLiteral("nom")).isNull();
        auto* p = configPresenceEcoleProfils::puce(aNom ? enTexte::champ(cl, "nom") : code,
                                                   QStringLiteral("classe_") + code,
                                                   etat->classes.contains(code), c);
        QObject::connect(p, &QPushButton::clicked, c, [etat, code, refaire] {
          if (etat->classes.contains(code))
            etat->classes.removeAll(code);
          else
            etat->classes << code;
          refaire();
        });
        // Four chips to a line: index 5 lands on row 1, column 1.
        grille->addWidget(p, i / 4, i % 4);
        ++i;
      }
      lc->addLayout(grille);
    }
    lc->addWidget(libelle::enveloppe(QStringLiteral("Vacation"), c, "sous-titre"));
    auto* vacations = new QHBoxLayout;
    for (const auto& [valeur, texte, nomPuce] :
         {std::tuple{"jour", "Jour", "vacationJour"}, std::tuple{"soir", "Soir", "vacationSoir"}}) {
      auto* p = configPresenceEcoleProfils::puce(QString::fromUtf8(texte), QString::fromLatin1(nomPuce),
                                                 etat->vacation == QLatin1String(valeur), c);
      const QString v = QString::fromLatin1(valeur);
      QObject::connect(p, &QPushButton::clicked, c, [etat, v, refaire] {
        etat->vacation = v;
        refaire();
      });
      vacations->addWidget(p);
    }
    vacations->addStretch(1);
    lc->addLayout(vacations);
    lc->addWidget(libelle::enveloppe(QStringLiteral("Jours ouvrables & heures"), c, "sous-titre"));
    for (int j = 1; j <= 7; ++j) {
      const QString jour = PresenceConfig::nomJour(j);
      // Not null here: the missing days were added before the first drawing, and no handler
      // removes one.
      QJsonObject* o = configPresenceEcoleProfils::jourGrille(etat->grille, jour);
      auto* ligne = new QHBoxLayout;
      auto* inter = new QCheckBox(configPresenceEcoleProfils::capitale(jour), c);
      inter->setObjectName(QStringLiteral("actif_") + jour);
      const bool actif = o->value(QStringLiteral("actif")) == QJsonValue(true);
      // The box is checked before toggled is connected. The other way round, drawing an open day
      // would emit toggled and start another drawing from inside this one.
      inter->setChecked(actif);
      inter->setMinimumWidth(130);
      QObject::connect(inter, &QCheckBox::toggled, c, [etat, jour, refaire](bool oui) {
        // Only the flag changes; the hours stay in the day object, so closing a day and opening it
        // again brings them back.
        configPresenceEcoleProfils::jourGrille(etat->grille, jour)->insert(QStringLiteral("actif"), oui);
        refaire();
      });
      ligne->addWidget(inter);
      if (actif) {
        for (const char* quelle : {"debut", "fin"}) {
          auto* b = bouton::simple(configPresenceEcoleProfils::heure(*o, quelle), c, "secondaire",
                                   QLatin1String(quelle) + QLatin1Char('_') + jour);
          const QString q = QString::fromLatin1(quelle);
          QObject::connect(b, &QPushButton::clicked, c, [etat, jour, q, refaire, dWeak] {
            // pickHeure: "7h30" opens on 08:00, "9" on 09:00.
            const QString valeur =
                configPresenceEcoleProfils::heure(*configPresenceEcoleProfils::jourGrille(etat->grille, jour),
                                                  q == QLatin1String("debut") ? "debut" : "fin");
            // The coroutine is a lambda without captures that takes everything as parameters:
            // those are copied into its frame, whereas captures would die with the lambda object
            // while the picker is still open.
            lancerTache(
                [](QPointer<QDialog> d, std::shared_ptr<cpe::EtatProfil> etat, QString jour, QString q,
                   QTime t, std::function<void()> refaire) -> QCoro::Task<> {
                  const auto choisie = co_await dialogueHeure::choisir(d, QStringLiteral("Heure"), t);
                  // The sheet may have been closed during the wait, and an empty choice means the
                  // picker was cancelled; both leave the grid as it was.
                  if (!d || !choisie) co_return;
                  configPresenceEcoleProfils::jourGrille(etat->grille, jour)
                      ->insert(q, choisie->toString(formatsDate::kHeure));
                  refaire();
                }(dWeak, etat, jour, q, ConfigPresenceEcoleScreen::heureDepart(valeur), refaire),
                QStringLiteral("Heure"));
          });
          ligne->addWidget(b);
          if (quelle[0] == 'd') ligne->addWidget(libelle::enveloppe(QStringLiteral("→"), c));
        }
      } else {
        auto* ferme = libelle::enveloppe(QStringLiteral("Fermé"), c, "discret");
        ferme->setObjectName(QStringLiteral("ferme_") + jour);
        ligne->addWidget(ferme);
      }
      ligne->addStretch(1);
      lc->addLayout(ligne);
    }
    lc->addStretch(1);
    // The old content is taken out first because setWidget would delete it at once, and it may
    // hold the button whose signal is still running. deleteLater waits until control is back in
    // the event loop.
    if (QWidget* ancien = defile->takeWidget()) ancien->deleteLater();
    defile->setWidget(c);
    etat->contenu = c;
  };
  (*dessiner)();
  // The sheet owns its drawing function.
  QObject::connect(d, &QObject::destroyed, [dessiner] {});

  // The name is read and the pointers are copied at the click; from then on the task works without
  // relying on the sheet staying alive.
  connect(enregistrer, &QPushButton::clicked, d, [this, d, etat, nom, enregistrer] {
    lancerTache(
        [](QPointer<ConfigPresenceEcoleScreen> ecran, QPointer<QDialog> d,
           std::shared_ptr<cpe::EtatProfil> etat, QString nom,
           QPointer<QPushButton> bouton) -> QCoro::Task<> {
          if (!ecran) co_return;
          nom = nom.trimmed();
          // Tested before the button is disabled, so the user can type a name and press again.
          if (nom.isEmpty()) {
            ecran->message(QStringLiteral("Nom requis."), false);
            co_return;
          }
          // Disabled for the whole save: a second click during the wait would insert a new profile
          // twice.
          bouton->setEnabled(false);
          bouton->setText(QStringLiteral("Veuillez patienter..."));
          // Under any scope but "selection" the classes column is saved empty, even if codes are
          // still held in the state.
          const bool selection = etat->portee == QLatin1String("selection");
          const Row row{
              {QStringLiteral("nom"), nom},
              {QStringLiteral("portee"), etat->portee},
              {QStringLiteral("classes"), selection ? etat->classes.join(QLatin1Char(',')) : QString()},
              {QStringLiteral("vacation"), etat->vacation},
              {QStringLiteral("grille"),
               QString::fromUtf8(ConfigPresenceEcoleScreen::encoderGrille(etat->grille))}};
          // An empty iu makes _upsert create a row with the prefix HOR; otherwise the existing row
          // is updated.
          const QString iu = etat->profil ? enTexte::champ(*etat->profil, "iu") : QString();
          try {
            co_await ecran->_upsert(QStringLiteral("horaires_classe"), iu, row, QStringLiteral("HOR"));
          } catch (const std::exception& e) {
            // The wait may have outlived the button or the screen, so each is tested again. The
            // sheet stays open with its values for another try.
            if (bouton) {
              bouton->setEnabled(true);
              bouton->setText(QStringLiteral("Enregistrer"));
            }
            if (ecran) ecran->message(QStringLiteral("Erreur : ") + texteErreur(e), true);
            co_return;
          }
          // The sheet closes before the reload, so it does not wait on screen for the lists to be
          // read.
          if (d) d->accept();
          if (ecran) co_await ecran->_recharger();
        }(this, d, etat, nom->text(), enregistrer),
        QStringLiteral("Profil"));
  });
  // A bottom sheet over nine tenths of the screen.
  const QRect zone(mapToGlobal(QPoint(0, 0)), size());
  // On a screen of 1000 by 800 placed at 0,0 this gives a sheet of 640 by 720 at x 180, y 79,
  // since bottom() is 799. A screen narrower than 640 is filled from side to side.
  const int w = std::min(zone.width(), 640), h = zone.height() * 9 / 10;
  d->setGeometry(QRect(zone.left() + (zone.width() - w) / 2, zone.bottom() - h, w, h));
  clavier::premierFocus(d, nom);
  return d;
}
