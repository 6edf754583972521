/*
 * Composes world placement from local values by walking the parent chain on each call, with
 * nothing cached. The world setters go the other way: they undo the parent's world placement and
 * store the result through the local setters, which mark a redraw only on a real change. Position
 * goes through full matrices, while rotation and scale are each accumulated on their own.
 */
#include "platform/core/Transform.h"

#include "platform/core/Node.h"

namespace gz {

Mat34 Mat34::operator*(const Mat34& o) const {
    Mat34 r;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) r.m[i][j] = m[i][0] * o.m[0][j] + m[i][1] * o.m[1][j] + m[i][2] * o.m[2][j];
    // The right-hand matrix acts first, so its translation is carried through this one's linear
    // part before this translation is added.
    r.t = apply(o.t);
    return r;
}

Mat34 Mat34::inverse() const {
    const auto& a = m;
    float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    Mat34 r;
    // The result keeps its identity linear part here. With scale (1, 1, 0) and translation (5, 0,
    // 0), the point (7, 0, 0) comes back as (2, 0, 0).
    if (det == 0) {
        // A zero scale somewhere: nothing maps back; keep translation removal at least.
        r.t = -t;
        return r;
    }
    float inv = 1.0f / det;
    r.m[0][0] = c00 * inv;
    r.m[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) * inv;
    r.m[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) * inv;
    r.m[1][0] = c01 * inv;
    r.m[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) * inv;
    r.m[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) * inv;
    r.m[2][0] = c02 * inv;
    r.m[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) * inv;
    r.m[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) * inv;
    // From p' = A p + t follows p = A⁻¹ p' - A⁻¹ t, so r.m must be complete before this line uses
    // it.
    r.t = -r.applyLinear(t);
    return r;
}

Mat34 Mat34::trs(const Vec3& t, const Quat& q, const Vec3& s) {
    Mat34 r;
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    float rot[3][3] = {{1 - 2 * (yy + zz), 2 * (xy - wz), 2 * (xz + wy)},
                       {2 * (xy + wz), 1 - 2 * (xx + zz), 2 * (yz - wx)},
                       {2 * (xz - wy), 2 * (yz + wx), 1 - 2 * (xx + yy)}};
    // Each column takes one axis's scale, which makes scaling happen before rotation.
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = rot[i][0] * s.x;
        r.m[i][1] = rot[i][1] * s.y;
        r.m[i][2] = rot[i][2] * s.z;
    }
    r.t = t;
    return r;
}

Mat34 Transform::worldMatrix() const {
    Mat34 m = localMatrix();
    for (Node* p = node_.parent(); p; p = p->parent()) m = p->transform.localMatrix() * m;
    return m;
}

Vec3 Transform::position() const {
    Node* p = node_.parent();
    // Only the parent's matrix is needed, since a node's own rotation and scale do not move its
    // origin.
    return p ? p->transform.worldMatrix().apply(localPosition_) : localPosition_;
}

Quat Transform::rotation() const {
    Quat q = localRotation_.normalizedOrIdentity();
    for (Node* p = node_.parent(); p; p = p->parent()) q = p->transform.localRotation_.normalizedOrIdentity() * q;
    return q;
}

Vec3 Transform::lossyScale() const {
    Vec3 s = localScale_;
    for (Node* p = node_.parent(); p; p = p->parent()) s = s.scaled(p->transform.localScale_);
    return s;
}

void Transform::setPosition(const Vec3& world) {
    Node* p = node_.parent();
    setLocalPosition(p ? p->transform.worldMatrix().inverse().apply(world) : world);
}

void Transform::setRotation(const Quat& world) {
    Node* p = node_.parent();
    Quat w = world.normalizedOrIdentity();
    // Both rotations are unit length, so the conjugate is the inverse and parent * local gives
    // back w.
    setLocalRotation(p ? p->transform.rotation().conjugate() * w : w);
}

void Transform::setLossyScale(const Vec3& world) {
    Node* p = node_.parent();
    Vec3 ps = p ? p->transform.lossyScale() : Vec3{1, 1, 1};
    // Each axis is handled alone: a world scale of 6 under a parent scale of 2 stores 3.
    setLocalScale({ps.x != 0 ? world.x / ps.x : localScale_.x, ps.y != 0 ? world.y / ps.y : localScale_.y,
                   ps.z != 0 ? world.z / ps.z : localScale_.z});
}

void Transform::translate(const Vec3& delta, bool world) {
    if (world)
        setPosition(position() + delta);
    else
        setLocalPosition(localPosition_ + delta);
}

}  // namespace gz
