#pragma once

#include <qcoro/qcorotask.h>
#include <QString>

#include "core/types.h"

struct EnvoiHopital;

// The doctors and the hospital staff: one register each, the same rules on two tables.
struct RegistreHopital {
  const char* table;    // medecins, personnelsHopital
  const char* metier;   // the column the register adds: specialisation, fonction
  const char* doublon;  // refusal of a telephone already shown
  const EnvoiHopital* envoi;
};

// What the add and edit dialogs hand over, the salary already read.
struct FicheHopital {
  QString nom, prenom, genre, tel, email, metier, adresse;
  double salaire = 0;
};

namespace registreHopital {
extern const RegistreHopital kMedecins;
extern const RegistreHopital kPersonnels;

// The live rows of the firm and branch ("no" when a preference is missing) whose names, iu,
// telephone, e-mail or trade hold the text; unordered, as stored.
QCoro::Task<Rows> charger(const RegistreHopital& r, QString recherche);
// Whether the telephone, when one is typed, is already among the rows shown.
bool telephoneAffiche(const Rows& affichees, const QString& tel);
// The new row's id.
QCoro::Task<qint64> ajouter(const RegistreHopital& r, FicheHopital f);
// Throws ErreurMeruva "Échec de la mise à jour : aucun enregistrement trouvé." when the row is gone.
QCoro::Task<> modifier(const RegistreHopital& r, qint64 id, FicheHopital f);
// Soft deletion (status 1), for the role "Admin" only: false, and nothing written, for any other.
QCoro::Task<bool> supprimer(const RegistreHopital& r, qint64 id);
}  // namespace registreHopital
