/*
 * Fits a gamma density to a mean and variance by matching moments, then evaluates it. The
 * constructor forwards to the static fit, which works in a fixed order: theta, then k from theta,
 * then the factor that needs both.
 */
#include "kit/statistics/GammaFunction.h"

#include <cmath>

#include "engine/core/Log.h"
#include "kit/statistics/NumberText.h"
#include "kit/statistics/Statistics.h"

namespace Vexlo::Statistics {

GammaFunction::GammaFunction(double average, double variance, int domainEstimateIteration, double epsilon,
                             int minIntegrationIteration, int maxIntegrationIteration) {
  CalcParameters(k, theta, normalization, average, variance, domainEstimateIteration, epsilon, minIntegrationIteration,
                 maxIntegrationIteration);
}

void GammaFunction::CalcParameters(double& k, double& theta, double& normalization, double average, double variance,
                                   int domainEstimateIteration, double epsilon, int minIntegrationIteration,
                                   int maxIntegrationIteration) {
  // The mean is k·theta and the variance k·theta², so the quotient leaves theta. Average 6 and
  // variance 12 give theta = 2 and k = 3.
  theta = variance / average;
  k = average / theta;
  double g = Statistics::GammaFunction(k, domainEstimateIteration, epsilon, minIntegrationIteration, maxIntegrationIteration);
  normalization = 1 / (g * std::pow(theta, k));
  engine::Log::Error("k=" + ToText(k) + " theta=" + ToText(theta) + " normalization=" + ToText(normalization) +
                     " gamma=" + ToText(g));
}

double GammaFunction::Evaluate(double x) const { return normalization * std::pow(x, k - 1) * std::exp(-x / theta); }

}  // namespace Vexlo::Statistics
