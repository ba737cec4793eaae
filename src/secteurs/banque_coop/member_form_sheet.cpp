/*
 * Edits one row of the membres table in a bottom sheet. The constructor lays out the fields
 * through texte, liste and suggestions, which prefill each widget from _membre and register it
 * under its field name. save() finds the widgets again by those names, checks them, updates the
 * row by its id, then closes the sheet and calls the reload callback. The chosen list values live
 * in _valeursChoix and the birth date in _dateNaissance, not in the widgets that display them.
 * Nothing is written to the database before save() has accepted every field.
 */
#include "secteurs/banque_coop/member_form_sheet.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "secteurs/banque_coop/feuille_coopec.h"
#include "ui/avis.h"
#include "ui/bouton.h"
#include "ui/champ_suggestions.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"
#include "ui/libelle.h"
#include "ui/surface.h"

namespace memberFormSheet {
namespace {
const QString kRequis = QStringLiteral("Requis");
const QString kInvalide = QStringLiteral("Valeur numérique invalide.");

// Only the first ten characters are parsed, then the eleventh is checked. "1990-05-12T08:00" gives
// 12 May 1990, while "1990-05-123" is refused because a digit follows the day. Null, empty and
// impossible dates give no value.
std::optional<QDate> dateIso(const QVariant& v) {
  if (v.isNull()) return std::nullopt;
  const QString t = v.toString().trimmed();
  QDate d = QDate::fromString(t.left(10), Qt::ISODate);
  // "yyyy-MM-dd" alone or followed by a time.
  if (!d.isValid() || (t.size() > 10 && t.at(10) != QLatin1Char('T') && t.at(10) != QLatin1Char(' ')))
    return std::nullopt;
  return d;
}
}  // namespace
}  // namespace memberFormSheet

MemberFormSheet::MemberFormSheet(Row membre, QString idm, QString idsuc, std::function<void()> recharger,
                                 QWidget* parent)
    : QDialog(parent),
      _membre(std::move(membre)),
      _idm(std::move(idm)),
      _idsuc(std::move(idsuc)),
      _recharger(std::move(recharger)) {
  QVBoxLayout* l = feuilleCoopec::preparer(this, "MemberFormSheet");
  auto* titre = libelle::simple(QStringLiteral("Modifier le membre"), this, "titre");
  l->addWidget(titre);
  auto* defile = defilement::zone(this);
  auto* contenu = surface::fond(defile, "transparent");
  // Every field helper adds to this column, so it must exist before the first of them is called.
  _colonne = disposition::colonne(contenu, {0, 0, 8, 8}, 4);
  defile->setWidget(contenu);
  l->addWidget(defile, 1);

  // The first argument is the name save() looks the field up by, the last one the database column.
  // They can differ, as with "lieuNaissance" and "lieu_naissance", and renaming a field means
  // changing save() as well.
  texte("nom", QStringLiteral("Nom *"), "nom");
  texte("postnom", QStringLiteral("Postnom"), "postnom");
  texte("prenom", QStringLiteral("Prénom *"), "prenom");
  liste("civilite", QStringLiteral("Civilité *"), {"Mr.", "Mme", "Mlle"}, {"Mr.", "Mme", "Mlle"}, "civilite");
  texte("lieuNaissance", QStringLiteral("Lieu de naissance"), "lieu_naissance");
  _date = new QPushButton(this);
  _date->setObjectName(QStringLiteral("dateNaissance"));
  _date->setProperty("role", "secondaire");
  _date->setMinimumHeight(40);
  connect(_date, &QPushButton::clicked, this,
          [this] { lancerTache(selectDate(), QStringLiteral("date membre coopec")); });
  ajouter(QStringLiteral("Date de naissance"), _date);
  // The button must exist by now, since setDateNaissance writes its text. A date that cannot be
  // read leaves the button on "Sélectionner".
  setDateNaissance(memberFormSheet::dateIso(_membre.value(QStringLiteral("date_naissance"))));
  // The two lists run in parallel, the text shown and the value stored: picking "Marié.e" stores
  // "Marié". They must keep the same length and order.
  liste("etatCivil", QStringLiteral("État civil"), {"Célibataire", "Marié.e", "Divorcé.e", "Veuf.ve"},
        {"Célibataire", "Marié", "Divorcé", "Veuf"}, "etat_civil");
  const QStringList professions{"Commerçant",       "Etudiant",         "Elève",
                                "Fonctionnaire",    "Liberal",          "Entrepreneur",
                                "Homme d'Affaires", "Femme d'Affaires", "Salarié"};
  liste("profession", QStringLiteral("Profession"), professions, professions, "profession");
  suggestions("nationalite", QStringLiteral("Pays / Nationalité"), "nationalite");
  // The hints only guide an input method such as an on-screen keyboard; they do not stop other
  // characters from being typed.
  texte("telephone", QStringLiteral("Téléphone *"), "telephone")
      ->setInputMethodHints(Qt::ImhDialableCharactersOnly);
  texte("adresse", QStringLiteral("Adresse"), "adresse");
  texte("email", QStringLiteral("Email"), "email")->setInputMethodHints(Qt::ImhEmailCharactersOnly);
  suggestions("province", QStringLiteral("Province"), "province");
  suggestions("ville", QStringLiteral("Ville"), "ville");
  suggestions("commune", QStringLiteral("Commune"), "commune");
  suggestions("zone", QStringLiteral("Zone"), "zone");
  const QStringList pieces{"Carte Electeur", "Permis de conduire", "Attestation de naissance", "Passeport",
                           "Carte d'identité nationale"};
  liste("pieceIdentite", QStringLiteral("Pièce d'identité"), pieces, pieces, "piece_identite");
  texte("numeroPiece", QStringLiteral("Numéro de la pièce"), "numero_piece");
  texte("nbreParts", QStringLiteral("Nombre de parts"), "nbre_parts")
      ->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
  texte("compte", QStringLiteral("Compte (laisser vide pour générer)"), "compte");
  _colonne->addStretch(1);

  auto* modifier =
      bouton::simple(QStringLiteral("Modifier"), this, "primaire", QStringLiteral("modifier"), 44);
  // The result of save() is not needed here: on failure the sheet simply stays open with its
  // errors displayed.
  connect(modifier, &QPushButton::clicked, this, [this] { save(); });
  l->addWidget(modifier);
  clavier::retour(this);
}

void MemberFormSheet::ajouter(const QString& libelle, QWidget* w) {
  auto* lab = new QLabel(libelle, this);
  lab->setBuddy(w);
  _colonne->addWidget(lab);
  _colonne->addWidget(w);
}

// A column missing from the row gives an empty field. The widget is returned so that the caller
// can add input hints.
QLineEdit* MemberFormSheet::texte(const QString& nom, const QString& libelle, const QString& colonne) {
  auto* e = new QLineEdit(_membre.value(colonne).toString(), this);
  e->setObjectName(nom);
  e->setMinimumHeight(38);
  ajouter(libelle, e);
  _champs.insert(nom, e);
  return e;
}

QComboBox* MemberFormSheet::liste(const QString& nom, const QString& libelle, const QStringList& affiches,
                                  const QStringList& valeurs, const QString& colonne) {
  auto* c = new QComboBox(this);
  c->setObjectName(nom);
  c->setMinimumHeight(38);
  // Each entry carries its stored value as item data, which is what findData and the activated
  // handler work with.
  for (int i = 0; i < affiches.size(); ++i) c->addItem(affiches.at(i), valeurs.at(i));
  const QString stocke = _membre.value(colonne).toString();
  // A stored value outside the list gives index -1, and the box then shows its placeholder.
  c->setCurrentIndex(c->findData(stocke));
  c->setPlaceholderText(QStringLiteral("Choisir"));
  // The stored value is kept even when the box cannot show it. With "Séparé" in the civil status,
  // the box reads "Choisir", yet saving without touching it writes "Séparé" back.
  _valeursChoix.insert(nom, stocke);
  // activated fires only when the user picks an entry, not when the index is set by code, so the
  // prefill above cannot replace the stored value. A pick also clears the error shown on the box.
  connect(c, &QComboBox::activated, this, [this, c, nom](int i) {
    _valeursChoix.insert(nom, c->itemData(i).toString());
    erreurChamp::effacer(c);
  });
  ajouter(libelle, c);
  _choix.insert(nom, c);
  return c;
}

void MemberFormSheet::suggestions(const QString& nom, const QString& libelle, const QString& colonne) {
  // The search callback gets copies of the two identifiers and does not capture the form, so it
  // does not depend on the form's lifetime.
  const QString idm = _idm, idsuc = _idsuc;
  auto* s = new ChampSuggestions(
      [colonne, idm, idsuc](QString t) -> QCoro::Task<QStringList> {
        // A failed query counts as no suggestions: the field stays usable as plain text and no
        // error is shown.
        try {
          co_return rechercherColonne(colonne, t, idm, idsuc);
        } catch (const std::exception&) {
          co_return QStringList{};
        }
      },
      {libelle, QString()}, this);
  s->setObjectName(nom + QStringLiteral("Suggestions"));
  s->champ()->setObjectName(nom);
  s->champ()->setText(_membre.value(colonne).toString());
  // This follows the prefill, so that the form does not open with a suggestion list unfolded by
  // the text just set.
  s->fermerListe();
  // The suggestion widget receives its own label, so it goes straight into the column instead of
  // through ajouter().
  _colonne->addWidget(s);
  // The inner line edit is registered like the plain ones, which lets save() read both kinds
  // through champ().
  _champs.insert(nom, s->champ());
}

QStringList MemberFormSheet::rechercherColonne(const QString& colonne, const QString& texte,
                                               const QString& idm, const QString& idsuc) {
  // The column is one of ours, never typed text.
  static const QStringList kColonnes{"nationalite", "province", "ville", "commune", "zone"};
  // A column name cannot be bound as a query parameter and has to be put into the SQL text, hence
  // the fixed list. A new suggestion field must be added to it, or its searches return nothing.
  if (!kColonnes.contains(colonne)) return {};
  // The text may appear anywhere in the value: "sha" becomes "%sha%" and finds "Kinshasa". An
  // empty text matches every non-null value, so the first ten in order come back. Deleted members
  // and those of other idm or idsuc values do not contribute.
  const Rows rows = DatabaseService::instance().rawQuery(
      QStringLiteral("SELECT DISTINCT %1 FROM membres WHERE %1 LIKE ? AND idm = ? AND idsuc = ? AND "
                     "delete_status = 0 ORDER BY %1 LIMIT 10")
          .arg(colonne),
      {QLatin1Char('%') + texte + QLatin1Char('%'), idm, idsuc});
  QStringList r;
  for (const Row& row : rows) r << row.value(colonne).toString();
  return r;
}

// An unknown name gives a null pointer, which save() does not test for, so the names used there
// must be registered by the constructor.
QLineEdit* MemberFormSheet::champ(const QString& nom) const { return _champs.value(nom); }
QComboBox* MemberFormSheet::choix(const QString& nom) const { return _choix.value(nom); }

// The date and the button text change together here, so the button shows the date that save() will
// write.
void MemberFormSheet::setDateNaissance(std::optional<QDate> d) {
  _dateNaissance = d;
  _date->setText(QStringLiteral("📅  ") +
                 (d ? d->toString(formatsDate::kJour) : QStringLiteral("Sélectionner")));
}

QCoro::Task<> MemberFormSheet::selectDate() {
  QPointer<MemberFormSheet> self(this);
  const QDate aujourdhui = horloge::maintenant().date();
  // Without a birth date the picker opens 630720000 seconds back, which is 7300 days or twenty
  // years of 365 days. At noon on 1 June 2025 that is 6 June 2005, the five leap days making the
  // difference.
  const QDate initiale = _dateNaissance.value_or(horloge::maintenant().addSecs(-630720000).date());
  const auto choisi = co_await dialogueDate::choisir(this, QStringLiteral("Date de naissance"), initiale,
                                                     QDate(1900, 1, 1), aujourdhui);
  // The form may have been destroyed while the picker was open, hence the guarded pointer. A
  // dismissed picker leaves the date as it was.
  if (self && choisi) setDateNaissance(*choisi);
}

bool MemberFormSheet::save() {
  // The checks do not stop at the first error, so all the fields to correct are marked in one go.
  bool valide = true;
  for (const char* nom : {"nom", "prenom", "telephone"}) {
    QLineEdit* e = champ(QString::fromLatin1(nom));
    // Spaces pass: only an empty field is refused.
    if (e->text().isEmpty()) {
      erreurChamp::montrer(e, memberFormSheet::kRequis);
      valide = false;
    }
  }
  // The test is on the remembered value, not on the index of the box, so a stored civility that
  // the list does not offer is accepted.
  if (_valeursChoix.value(QStringLiteral("civilite")).isEmpty()) {
    erreurChamp::montrer(choix(QStringLiteral("civilite")), memberFormSheet::kRequis);
    valide = false;
  }
  qint64 parts = 0;
  // A blank field counts as 0 parts and is written as such; "12" gives 12, and a text that cannot
  // be read as an integer blocks the save.
  if (const QString t = champ(QStringLiteral("nbreParts"))->text(); !t.trimmed().isEmpty()) {
    const auto n = lecteurNombre::lireEntier(t);
    if (!n) {
      erreurChamp::montrer(champ(QStringLiteral("nbreParts")), memberFormSheet::kInvalide);
      valide = false;
    } else {
      parts = *n;
    }
  }
  if (!valide) return false;

  const auto t = [this](const char* nom) { return champ(QString::fromLatin1(nom))->text(); };
  QString compte = t("compte");
  // The number is generated only once the checks have passed, from the clock in milliseconds:
  // 1700000000000 gives "COMP1700000000000". An account already in the field is kept unchanged.
  if (compte.isEmpty()) compte = QStringLiteral("COMP") + QString::number(horloge::epochMs());
  // The four list fields come from _valeursChoix, so an untouched one writes back what the row
  // held. Without a birth date the column is set to null.
  Row valeurs{
      {"nom", t("nom")},
      {"postnom", t("postnom")},
      {"prenom", t("prenom")},
      {"lieu_naissance", t("lieuNaissance")},
      {"nationalite", t("nationalite")},
      {"telephone", t("telephone")},
      {"adresse", t("adresse")},
      {"email", t("email")},
      {"numero_piece", t("numeroPiece")},
      {"ville", t("ville")},
      {"commune", t("commune")},
      {"zone", t("zone")},
      {"province", t("province")},
      {"civilite", _valeursChoix.value(QStringLiteral("civilite"))},
      {"etat_civil", _valeursChoix.value(QStringLiteral("etatCivil"))},
      {"profession", _valeursChoix.value(QStringLiteral("profession"))},
      {"piece_identite", _valeursChoix.value(QStringLiteral("pieceIdentite"))},
      {"date_naissance", _dateNaissance ? QVariant(_dateNaissance->toString(Qt::ISODate)) : QVariant()},
      {"idm", _idm},
      {"idsuc", _idsuc},
      {"compte", compte},
      {"categorie", QStringLiteral("Effectif")},
      {"nbre_parts", parts},
      {"id_agent", PreferencesStore::instance().texte(QStringLiteral("id"))},
  };
  // The form edits identity only: what was paid, the documents and accounts the server holds stay,
  // and so does a category the form does not offer.
  if (!_membre.value(QStringLiteral("categorie")).toString().trimmed().isEmpty())
    valeurs.remove(QStringLiteral("categorie"));
  // An update that touches no row raises no error by itself, so a count of 0 is turned into an
  // exception and reported like a database failure. The sheet then stays open with the typed
  // values.
  try {
    if (DatabaseService::instance().update(QStringLiteral("membres"), valeurs, QStringLiteral("id = ?"),
                                           {_membre.value(QStringLiteral("id"))}) == 0)
      throw ErreurMeruva(QStringLiteral("ce membre n'existe plus sur cet appareil."));
  } catch (const std::exception& e) {
    Avis::erreur(QStringLiteral("Erreur: ") + texteErreur(e), Avis::kDureeLongueMs, window());
    return false;
  }
  // The success notice belongs on the window behind, because this sheet closes before it is shown.
  // Without a parent the window is null.
  QWidget* fenetre = parentWidget() ? parentWidget()->window() : nullptr;
  accept();
  // The callback is optional and runs after the update, so the caller reloads the new values.
  if (_recharger) _recharger();
  Avis::succes(QStringLiteral("Membre modifié"), 4000, fenetre);
  return true;
}
