/*
 * Builds one line edit per entry of a field table and files it in `_champs` under its column name,
 * the map through which the other methods reach the fields. Picked fields send clicks and keys to
 * eventFilter, which opens a gender sheet, a date picker or a list read from the local tables.
 * Pickers write their result back as the field's text, so that text is the working state until
 * valeurs() checks it and builds a row. enregistrer() hands the row to the callback received at
 * construction, then closes or keeps the form depending on `_client`.
 */
#include "secteurs/ecole/dialogue_apprenant_reseau.h"
#include "secteurs/ecole/feuille_reseau.h"

#include <QDebug>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/database_service.h"
#include "core/erreur.h"
#include "core/formats_date.h"
#include "core/horloge.h"
#include "core/lecteur_nombre.h"
#include "core/preference.h"
#include "core/preferences_store.h"
#include "core/taches.h"
#include "ui/barre_message.h"
#include "ui/bouton.h"
#include "ui/clavier.h"
#include "ui/defilement.h"
#include "ui/dialogue_date.h"
#include "ui/disposition.h"
#include "ui/erreur_champ.h"

namespace ecoleDialogueApprenantReseau {
namespace {
// The kind settles the keyboard hint, whether the field is read-only and whether it opens a
// picker. A Nombre field also starts from montant() instead of the raw stored text.
enum class Saisie { Texte, Telephone, Genre, Date, Reference, LectureSeule, Nombre };

// `colonne` is plain ASCII and serves as the key in `_champs`, the suffix of the object name and
// the key of the saved row. `libelle` holds accents, so it has to be decoded as UTF-8.
struct Champ {
  const char* colonne;
  const char* libelle;
  Saisie saisie;
};

// The 22 fields in their order.
const Champ kChamps[] = {
    {"nom", "Nom", Saisie::Texte},
    {"postnom", "Postnom", Saisie::Texte},
    {"prenom", "Prénom", Saisie::Texte},
    {"sexe", "Genre", Saisie::Genre},
    {"lieu_naissance", "Lieu de naissance", Saisie::Texte},
    {"date_naissance", "Date de naissance", Saisie::Date},
    {"code", "Matricule", Saisie::LectureSeule},
    {"classe", "Classe", Saisie::Reference},
    {"section", "Section", Saisie::Reference},
    {"optiona", "Option", Saisie::Reference},
    {"nom_pere", "Nom du père", Saisie::Texte},
    {"nom_mere", "Nom de la mère", Saisie::Texte},
    {"tel_mere", "Téléphone mère", Saisie::Telephone},
    {"tel_pere", "Téléphone père", Saisie::Telephone},
    {"tutaire", "Responsable direct", Saisie::Texte},
    {"tel_tutaire", "Téléphone du Responsable direct", Saisie::Telephone},
    {"adresse", "Adresse", Saisie::Texte},
    {"email", "Email Responsable direct", Saisie::Texte},
    {"date_entree", "Date d'entrée", Saisie::Date},
    {"annee_entree", "Année d'entrée", Saisie::Reference},
    {"tot_frais", "Total frais", Saisie::Nombre},
    {"paye", "Payé", Saisie::LectureSeule},
};

// Each name here must also be in kChamps, because valeurs() looks it up in `_champs` and uses the
// pointer without a null check. "tot_frais" is left out since valeurs() reads it separately.
const char* const kObligatoires[] = {"nom",     "prenom",      "sexe",        "date_naissance",
                                     "classe",  "section",     "optiona",     "annee_entree",
                                     "adresse", "date_entree", "tel_tutaire", "tutaire"};

struct ReferenceApprenant {
  const char* table;
  const char* titre;
  const char* vide;
};

// A column other than the three tested falls back to the classes table, so a new Reference field
// needs its own branch here or its sheet would list classes.
ReferenceApprenant reference(const QString& colonne) {
  if (colonne == QLatin1String("annee_entree"))
    return {"anneescolaire", "Choisissez une année scolaire", "Aucune année d'entrée disponible."};
  if (colonne == QLatin1String("section"))
    return {"sections", "Choisissez une section", "Aucune section disponible."};
  if (colonne == QLatin1String("optiona"))
    return {"optionsEcole", "Choisissez une option", "Aucune option disponible."};
  return {"classes", "Choisissez une classe", "Aucune classe disponible."};
}

// The text form a stored amount starts from.
QString montant(const Row& r, const char* cle) {
  // A missing, null or empty amount starts as 0.00, which is what a new pupil gets; a stored 150
  // keeps its own text, "150".
  const QVariant v = r.value(QString::fromLatin1(cle));
  return v.isNull() || v.toString().isEmpty() ? QStringLiteral("0.00") : v.toString();
}
}  // namespace
}  // namespace ecoleDialogueApprenantReseau

// Without a pupil the form starts from an empty row and `_edition` is false, which later decides
// whether an id goes into the saved row. `_registre` is a guarded pointer, so it reads as null
// once the register is destroyed.
DialogueApprenantReseau::DialogueApprenantReseau(QWidget* registre, bool client, Enregistrer enregistrer,
                                                 const std::optional<Row>& apprenant)
    : QDialog(registre),
      _registre(registre),
      _client(client),
      _enregistrerRegistre(std::move(enregistrer)),
      _ligne(apprenant.value_or(Row())),
      _edition(apprenant.has_value()) {
  setObjectName(QStringLiteral("dialogueApprenantReseau"));
  // The dialog deletes itself when closed, so code that resumes after a wait must check a QPointer
  // before touching a member.
  setAttribute(Qt::WA_DeleteOnClose);
  setModal(true);
  setWindowTitle(_edition ? QStringLiteral("Modifier") : QStringLiteral("Ajouter un apprenant"));
  setMinimumWidth(460);
  auto* col = disposition::colonne(this, {20, 16, 20, 14});
  auto* titre = new QLabel(windowTitle(), this);
  titre->setProperty("role", "titre");
  col->addWidget(titre);

  auto* zone = defilement::zone(this, QStringLiteral("champsApprenantReseau"));
  auto* corps = new QWidget(zone);
  auto* champs = disposition::colonne(corps, {0, 0, 8, 0}, 4);
  for (const ecoleDialogueApprenantReseau::Champ& c : ecoleDialogueApprenantReseau::kChamps) {
    const QString colonne = QString::fromLatin1(c.colonne);
    auto* l = new QLabel(QString::fromUtf8(c.libelle), corps);
    champs->addWidget(l);
    auto* e = new QLineEdit(corps);
    e->setObjectName(QStringLiteral("champ_") + colonne);
    l->setBuddy(e);
    // "paye" is tested by name because its kind, LectureSeule, is shared with "code", which must
    // show its stored text and not an amount.
    if (c.saisie == ecoleDialogueApprenantReseau::Saisie::Nombre || colonne == QLatin1String("paye"))
      e->setText(ecoleDialogueApprenantReseau::montant(_ligne, c.colonne));
    else
      e->setText(_ligne.value(colonne).toString());
    switch (c.saisie) {
      case ecoleDialogueApprenantReseau::Saisie::Telephone:
        e->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        break;
      case ecoleDialogueApprenantReseau::Saisie::Nombre:
        e->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
        break;
      case ecoleDialogueApprenantReseau::Saisie::LectureSeule:
        e->setReadOnly(true);
        // Tab and clicks skip the field, since nothing can be done in it.
        e->setFocusPolicy(Qt::NoFocus);
        break;
      case ecoleDialogueApprenantReseau::Saisie::Genre:
      case ecoleDialogueApprenantReseau::Saisie::Date:
      case ecoleDialogueApprenantReseau::Saisie::Reference:
        // Chosen, never typed: a click or Enter opens the choice.
        e->setReadOnly(true);
        e->setPlaceholderText(QStringLiteral("Touchez pour choisir"));
        // Only the picked fields are filtered; the typed ones keep the normal handling of Return
        // and Space.
        e->installEventFilter(this);
        break;
      case ecoleDialogueApprenantReseau::Saisie::Texte:
        break;
    }
    champs->addWidget(e);
    champs->addSpacing(4);
    _champs.insert(colonne, e);
  }
  champs->addStretch(1);
  zone->setWidget(corps);
  // The scroll area takes all the spare height, so the buttons added below it stay visible however
  // long the field list is.
  col->addWidget(zone, 1);

  // This call fills `_enregistrer`, which is null until then, so the connection to it must come
  // afterwards.
  QPushButton* annuler =
      feuilleReseau::annulerEnregistrer(this, col, QStringLiteral("ApprenantReseau"), &_enregistrer);
  connect(annuler, &QPushButton::clicked, this, &QDialog::reject);
  connect(_enregistrer, &QPushButton::clicked, this, &DialogueApprenantReseau::enregistrer);
  clavier::premierFocus(this, _champs.value(QStringLiteral("nom")));
  // The height follows the register's window less 60, with a floor of 420: a window 768 high gives
  // 708, one 450 high gives 420.
  if (registre) resize(520, std::max(420, registre->window()->height() - 60));
}

// Turns a mouse release, Return, Enter or Space on a picked field into its picker. The field is
// identified by a reverse lookup in `_champs`, so the branches test column names and not widgets.
bool DialogueApprenantReseau::eventFilter(QObject* o, QEvent* e) {
  const bool clic = e->type() == QEvent::MouseButtonRelease;
  const bool touche = e->type() == QEvent::KeyPress && (static_cast<QKeyEvent*>(e)->key() == Qt::Key_Return ||
                                                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Enter ||
                                                        static_cast<QKeyEvent*>(e)->key() == Qt::Key_Space);
  if (!clic && !touche) return QDialog::eventFilter(o, e);
  const QString colonne = _champs.key(qobject_cast<QLineEdit*>(o));
  if (colonne == QLatin1String("sexe")) {
    choisirGenre();
  } else if (colonne == QLatin1String("date_naissance") || colonne == QLatin1String("date_entree")) {
    lancerTache(choisirDate(colonne), QStringLiteral("Date d'un apprenant"));
  } else if (!colonne.isEmpty()) {
    // What remains after gender and the two dates are the Reference fields, the only others that
    // carry the filter.
    choisirReference(colonne);
  }
  // Consuming the event keeps Return from travelling on to the dialog, where it could press a
  // default button.
  return true;
}

void DialogueApprenantReseau::message(const QString& texte) { BarreMessage::montrer(this, texte, 4000); }

// Only the letter, M or F, is written to the field and so saved; the sign is decoration on the
// button. The sheet is returned already open.
QDialog* DialogueApprenantReseau::choisirGenre() {
  QDialog* d =
      feuilleReseau::creer(this, QStringLiteral("feuilleGenreReseau"), QStringLiteral("Choisissez le genre"));
  for (const auto& [lettre, signe] : {std::pair{QStringLiteral("M"), QStringLiteral("♂")},
                                      std::pair{QStringLiteral("F"), QStringLiteral("♀")}}) {
    auto* b = bouton::simple(signe + QStringLiteral("  ") + lettre, d, "secondaire",
                             QStringLiteral("genreReseau_") + lettre);
    connect(b, &QPushButton::clicked, d, [this, d, lettre] {
      _champs.value(QStringLiteral("sexe"))->setText(lettre);
      d->accept();
    });
    d->layout()->addWidget(b);
  }
  const QRect g = geometry();
  // The sheet lies along the bottom edge of the form, at the form's width.
  d->setGeometry(g.x(), g.bottom() - 170, g.width(), 170);
  d->open();
  return d;
}

// Read errors are thrown to the caller. The filter dialog uses this method too, so a change to the
// selection affects both dialogs.
Rows DialogueApprenantReseau::lignesReference(const QString& colonne, const QString& section) {
  const ecoleDialogueApprenantReseau::ReferenceApprenant r = ecoleDialogueApprenantReseau::reference(colonne);
  // The table name can be joined into the text because it comes from the fixed literals of
  // reference(); values that vary go through placeholders.
  QString sql = QStringLiteral("SELECT * FROM ") + QLatin1String(r.table) +
                QStringLiteral(" WHERE idm = ? AND id_suc = ? AND status=0");
  QVariantList args{preference::texte(QStringLiteral("idm"), QStringLiteral("no")),
                    preference::texte(QStringLiteral("idsuc"), QStringLiteral("no"))};
  // Options are narrowed to the chosen section. With no section yet, the options of all sections
  // are listed. The extra argument is appended last to match the order of the placeholders.
  if (colonne == QLatin1String("optiona") && !section.isEmpty()) {
    sql += QStringLiteral(" AND section = ?");
    args << section;
  }
  return DatabaseService::instance().rawQuery(sql, args);
}

QDialog* DialogueApprenantReseau::choisirReference(const QString& colonne) {
  const ecoleDialogueApprenantReseau::ReferenceApprenant ref =
      ecoleDialogueApprenantReseau::reference(colonne);
  Rows lignes;
  // A failed read is logged and leaves the list empty, so the user gets the same message as for an
  // empty table.
  try {
    lignes = lignesReference(colonne, _champs.value(QStringLiteral("section"))->text());
  } catch (const std::exception& e) {
    qWarning().noquote() << QStringLiteral("Liste de référence non chargée : ") + texteErreur(e);
  }
  if (lignes.isEmpty()) {
    message(QString::fromUtf8(ref.vide));
    return nullptr;
  }
  QDialog* d =
      feuilleReseau::creer(this, QStringLiteral("feuilleReference_") + colonne, QString::fromUtf8(ref.titre));
  auto* liste = new QListWidget(d);
  liste->setObjectName(QStringLiteral("listeReference_") + colonne);
  for (const Row& r : lignes) {
    const QString code = r.value(QStringLiteral("code")).toString();
    auto* it =
        new QListWidgetItem(code + QStringLiteral(" - ") + r.value(QStringLiteral("nom")).toString(), liste);
    // The row shows "code - nom" but carries the code alone, and the code is what the field
    // receives: "C1 - Première" writes "C1".
    it->setData(Qt::UserRole, code);
  }
  d->layout()->addWidget(liste);
  const auto choisir = [this, d, colonne](QListWidgetItem* it) {
    _champs.value(colonne)->setText(it->data(Qt::UserRole).toString());
    // Options depend on the section, so one chosen earlier may not belong to the new section and
    // has to be picked again.
    if (colonne == QLatin1String("section")) _champs.value(QStringLiteral("optiona"))->clear();
    d->accept();
  };
  connect(liste, &QListWidget::itemClicked, d, choisir);
  connect(liste, &QListWidget::itemActivated, d, choisir);
  liste->setCurrentRow(0);
  liste->setFocus();
  const QRect g = geometry();
  // Three rows give 90 + 108 = 198; in a form 600 high the sheet stops growing at 560 and the list
  // scrolls.
  const int h = std::min(g.height() - 40, 90 + 36 * int(lignes.size()));
  d->setGeometry(g.x(), g.bottom() - h, g.width(), h);
  d->open();
  return d;
}

// The column is taken by value because the coroutine still needs it after the wait, when a
// caller's reference could be dangling.
QCoro::Task<> DialogueApprenantReseau::choisirDate(QString colonne) {
  QPointer<DialogueApprenantReseau> self(this);
  const auto d = co_await dialogueDate::choisir(
      this,
      colonne == QLatin1String("date_naissance") ? QStringLiteral("Date de naissance")
                                                 : QStringLiteral("Date d'entrée"),
      horloge::maintenant().date(), QDate(1900, 1, 1), QDate(2101, 1, 1));
  // Nothing is written if the form was destroyed during the wait or the picker was cancelled; the
  // old date then stays.
  if (!self || !d) co_return;
  _champs.value(colonne)->setText(d->toString(formatsDate::kJourStocke));
}

// Stops at the first problem, shows it and returns nothing. On success the row holds the columns
// of kChamps plus "photo", and "id" for an update; other columns of the original row are not
// carried over.
std::optional<Row> DialogueApprenantReseau::valeurs() {
  for (const char* c : ecoleDialogueApprenantReseau::kObligatoires)
    if (_champs.value(QString::fromLatin1(c))->text().isEmpty()) {
      message(QStringLiteral("Veuillez remplir les champs obligatoires. "));
      return std::nullopt;
    }
  // An empty "Total frais" is no fee.
  QString refus;
  // On refusal `refus` receives the reason, which is then shown as the message.
  const std::optional<double> total = erreurChamp::lireMontant(_champs.value(QStringLiteral("tot_frais")),
                                                               QStringLiteral("Total frais"), &refus);
  if (!total) {
    message(refus);
    return std::nullopt;
  }
  Row r;
  for (const ecoleDialogueApprenantReseau::Champ& c : ecoleDialogueApprenantReseau::kChamps) {
    const QString colonne = QString::fromLatin1(c.colonne);
    r.insert(colonne, _champs.value(colonne)->text());
  }
  // These inserts must follow the loop: they replace the text it stored for the two amounts with
  // numbers.
  r.insert(QStringLiteral("tot_frais"), *total);
  r.insert(QStringLiteral("photo"), QStringLiteral("no"));
  // An amount already paid that cannot be read as a number is saved as 0.
  r.insert(QStringLiteral("paye"),
           lecteurNombre::lire(_champs.value(QStringLiteral("paye"))->text()).value_or(0));
  if (_edition) r.insert(QStringLiteral("id"), _ligne.value(QStringLiteral("id")));
  return r;
}

// Two paths: a client post starts the save and closes without waiting for the outcome, while the
// serving post waits for it before allowing another save.
void DialogueApprenantReseau::enregistrer() {
  if (!_registre || !_enregistrer->isEnabled()) return;
  const std::optional<Row> r = valeurs();
  if (!r) return;
  if (_client) {
    lancerTache(_enregistrerRegistre(*r, _edition), QStringLiteral("Enregistrement d'un apprenant"));
    accept();
    return;
  }
  // The serving post's form stays open with its values; a second Enregistrer waits for the first.
  _enregistrer->setEnabled(false);
  QPointer<DialogueApprenantReseau> self(this);
  // The lambda captures nothing and takes everything as parameters, because a coroutine copies its
  // parameters into its frame, whereas captures would disappear with the lambda object when
  // enregistrer() returns.
  const auto tache = [](QPointer<DialogueApprenantReseau> self, QPointer<QWidget> registre,
                        Enregistrer enregistrer, Row r, bool edition) -> QCoro::Task<> {
    // Both pointers are checked at the time of use: the register before the save begins, the form
    // after it ends, as either may have been destroyed.
    if (registre) co_await enregistrer(std::move(r), edition);
    if (self) self->_enregistrer->setEnabled(true);
  };
  lancerTache(tache(self, _registre, _enregistrerRegistre, *r, _edition),
              QStringLiteral("Enregistrement d'un apprenant"));
}
