#pragma once
// Placement of a node: local position, rotation (quaternion) and scale, with world accessors.
//
// World placement is composed up the parent chain on demand (trees are shallow). World scale is the
// product of local scales, as engines usually report a "lossy" scale; it is exact whenever no parent
// combines a rotation with a non-uniform scale, which is all this app ever does.

#include "platform/core/Math.h"
#include "platform/core/Redraw.h"

namespace gz {

class Node;

// 3x3 linear part and translation of a node's world placement.
struct Mat34 {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    Vec3 t;
    Vec3 apply(const Vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + t.x,
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + t.y,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + t.z};
    }
    Vec3 applyLinear(const Vec3& p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z, m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z,
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z};
    }
    Mat34 operator*(const Mat34& o) const;
    Mat34 inverse() const;
    static Mat34 trs(const Vec3& t, const Quat& r, const Vec3& s);
    // The x/y part as a 2D affine map (z ignored), as the renderer and hit tests need it.
    Affine2 affine2() const { return {m[0][0], m[1][0], m[0][1], m[1][1], t.x, t.y}; }
};

class Transform {
public:
    explicit Transform(Node& node) : node_(node) {}

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    // Setting the value already there is not a change.
    void setLocalPosition(const Vec3& p) { redraw::assign(localPosition_, p); }
    // An all-zero quaternion is stored as given and applied as no rotation.
    void setLocalRotation(const Quat& q) { redraw::assign(localRotation_, q); }
    void setLocalScale(const Vec3& s) { redraw::assign(localScale_, s); }
    void setLocalAngleZ(float degrees) { setLocalRotation(Quat::fromAngleZ(degrees)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void setPosition(const Vec3& world);
    void setRotation(const Quat& world);
    void setAngleZ(float degrees) { setRotation(Quat::fromAngleZ(degrees)); }
    // World scale is set by dividing by the parent's world scale (zero parent scales leave it alone).
    void setLossyScale(const Vec3& world);

    void translate(const Vec3& delta, bool world);
    Mat34 localMatrix() const { return Mat34::trs(localPosition_, localRotation_.normalizedOrIdentity(), localScale_); }
    Mat34 worldMatrix() const;
    Vec3 transformPoint(const Vec3& local) const { return worldMatrix().apply(local); }
    Vec3 inverseTransformPoint(const Vec3& world) const { return worldMatrix().inverse().apply(world); }

    Node& node() const { return node_; }

private:
    Node& node_;
    Vec3 localPosition_;
    Quat localRotation_ = Quat::identity();
    Vec3 localScale_{1, 1, 1};
};

}  // namespace gz
