#pragma once

#include <qcoro/qcorotask.h>
#include <QByteArray>
#include <QString>

#include "core/types.h"

namespace parcoursEleve {
class Parcours;
struct _AnneeParcours;

// The fee statement of one year, or of all years when `annee` is null (with the column "Années").
QByteArray fraisPdf(const Parcours& parcours, const _AnneeParcours* annee, int* pages = nullptr);
// The pupil sheet of one year: identity, photo (encoded bytes, may be empty) and fees.
QByteArray fichePdf(const Parcours& parcours, const _AnneeParcours& annee, const QByteArray& photo,
                    int* pages = nullptr);
// "frais_<year>" or "frais_total", "fiche_<matricule>_<year>", every part from data made safe.
QString nomFrais(const _AnneeParcours* annee);
QString nomFiche(const QString& matricule, const _AnneeParcours& annee);
// The pupil's picture: `photo_url` when it is an http(s) address answering 200 within the limit, else
// the local file named by `photo`; empty when neither gives bytes that decode as a picture.
QCoro::Task<QByteArray> lirePhoto(Row apprenant, int delaiMs = 15000);
}  // namespace parcoursEleve
